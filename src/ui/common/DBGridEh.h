#pragma once
#include "LxDataSet.h"

#include <QFrame>
#include <QPointer>
#include <QTableView>

class QLabel;
class QLineEdit;
class QComboBox;
class QMenu;
class QScrollBar;
class LxGridFooter;

// How a grid column shows its values. The numeric kinds take their masks
// from the run-time display formats (MoneySet, PriceSet, CountSet) each time
// the data set opens, so a changed setting reaches every list.
enum class ColumnFormat { General, Money, Price, Count, Text, Date, DateTime };

// Footer value kinds of the sum list.
enum TFooterValueType { fvtNon, fvtSum, fvtCount, fvtAvg };

// The list grid of every list window: a read-only table over an LxDataSet
// that fetches rows as they scroll into view, with title-click sorting
// (ascending first, then alternating; the database sorts), a footer row with
// "合计" and sums computed by the database over the whole query, display
// masks per column, hidden columns, Ctrl+F find, and movable, resizable
// columns whose layout SaveDBGridCol/GetDBGridCol keep per window.
//
//   auto* grid = new DBGridEh(this);
//   grid->setObjectName("DBGrid");
//   grid->dataSet()->setSql(MasterListQuery(MasterList::TradingUnits));
//   grid->addColumn("CusCode", "往来单位编码");
//   grid->addColumn("YsMoney", "应收账款", ColumnFormat::Money);
//   grid->addHiddenColumn("CusPrice");
//   grid->dataSet()->Open();
//   DBGridEhSum(grid, "应收账款,应付账款");
class DBGridEh : public QFrame {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        ColumnFormat format = ColumnFormat::General;
        bool visible = true;
    };

    explicit DBGridEh(QWidget* parent = nullptr);
    ~DBGridEh() override;

    LxDataSet* dataSet() const { return m_ds; }
    QTableView* view() const { return m_view; }

    // Declared columns appear in this order with these titles; once any
    // column is declared, fields of the query that are not declared stay
    // hidden. Without declarations every field shows under its own name.
    void addColumn(const QString& field, const QString& title, ColumnFormat format = ColumnFormat::General);
    void addHiddenColumn(const QString& field);
    // Forgets the declared columns and, as the next rows have other
    // columns, the order and widths the grid kept from the last ones.
    void clearColumns();
    const QList<Column>& columns() const { return m_columns; }
    ColumnFormat columnFormat(const QString& field) const;

    // Title shown for a model column (declared title, else the field name).
    QString columnTitle(int logical) const;
    // Visible columns in their on-screen order, as model column indexes.
    QList<int> visibleColumns() const;
    int columnByTitle(const QString& title) const; // letter case ignored; -1 when none

    // The row the operator is on; -1 for an empty or closed data set.
    int currentRow() const;
    void setCurrentRow(int row);
    QSqlRecord currentRecord() const;
    QVariant value(const QString& field) const; // of the current row
    bool First();
    bool Prior();
    bool Next();
    bool Last();
    bool Bof() const; // on the first row (or empty)
    bool Eof() const; // on the last row (or empty)
    // Moves to the first row whose field equals value (letter case ignored
    // for text); false and no move when there is none. With `hint`, the row
    // there is tried first: after a re-read a row is mostly where it was.
    bool Locate(const QString& field, const QVariant& value, int hint = -1);

    // Re-runs the data set's query, keeping the order, the column layout and,
    // when keyField is given, the row with the same key.
    bool Reopen(const QString& keyField = QString());

    // Footer.
    bool footerVisible() const;
    void setFooterVisible(bool on);
    bool sumListActive() const { return m_sumActive; }
    void setSumListActive(bool on);
    void setFooterValueType(int logical, TFooterValueType type);
    TFooterValueType footerValueType(int logical) const;
    void setFooterText(int logical, const QString& text);
    // A text shown under whichever column is first on screen, so it stays
    // at the left when the operator moves columns or a saved layout does.
    void setLeadFooterText(const QString& text);
    QString footerText(int logical) const; // what the footer shows under the column
    // How the footer text sits in its cell: numbers to the right, as the
    // numbers above them, everything else ("合计") to the left.
    Qt::Alignment footerAlignment(int logical) const;
    void recalcFooter();

    // Sorting by a column title click; same call from code.
    void sortByColumn(int logical);

    // Context menu shown over the rows.
    void setPopupMenu(QMenu* menu);

    // Find bar (Ctrl+F): the next row after the current one whose shown
    // text contains `text` (letter case ignored), wrapping once.
    void showFind();
    bool findNext(const QString& text, int column = -1);

    // Measures a text the way FitGridColumns counts.
    int pixelsForUnits(int units) const;

    // Shown while the rows end early because a read failed; empty otherwise.
    QString incompleteText() const;

signals:
    void rowDoubleClicked();
    void currentRowChanged(int row);
    void sorted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAboutToReset();
    void onReset();
    void onReadFailed(const QString& error);
    void syncScrollBar();
    void applyColumns();
    void applyMasks();
    QString maskFor(ColumnFormat f) const;

    LxDataSet* m_ds = nullptr;
    QTableView* m_view = nullptr;
    LxGridFooter* m_footer = nullptr;
    QScrollBar* m_hbar = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QComboBox* m_findColumn = nullptr;
    QLabel* m_findNote = nullptr;
    QLabel* m_incomplete = nullptr;
    QPointer<QMenu> m_menu;
    QList<Column> m_columns;
    // Layout kept across re-queries: field -> (visual position, width).
    QList<QPair<QString, int>> m_keptLayout;
    bool m_forgetLayout = false; // columns cleared: keep no layout until the next rows show
    bool m_footerVisible = false;
    bool m_sumActive = false;
    bool m_sorting = false;
    bool m_footerFresh = false; // the footer values belong to the rows shown
    QHash<QString, TFooterValueType> m_footerTypes; // lower-cased field
    QHash<QString, QString> m_footerTexts; // lower-cased field -> static text
    QHash<QString, QString> m_footerValues; // lower-cased field -> computed text
    QString m_leadFooterText;
    friend class LxGridFooter;
};

// Grid services shared by every list window.
// Stores the column order and widths under AppPath/GridDB/<AFileName>.db,
// section "DBGridParams"; nothing when the grid's data set is not open.
bool SaveDBGridCol(const QString& AFileName, DBGridEh* AGrid);
// Restores them; without a stored file every column gets the width 100.
// Nothing happens while the data set is closed.
void GetDBGridCol(const QString& AFileName, DBGridEh* AGrid);
// Footer sums for the columns whose titles are in the comma-separated list.
void DBGridEhSum(DBGridEh* gdGrid, const QString& AstrFieldNameList, TFooterValueType FvtType = fvtSum);
// Sizes every column to its longest shown text (Chinese characters count two),
// but no column wider than kFittedWidthCap pixels: one long address must not
// push the other columns out of sight.
inline constexpr int kFittedWidthCap = 320;
// The rows measured: every row of the query (a walk of the database: the
// pick dialogs), or those the grid has read so far, its first page when it
// has just opened (the lists, which may hold 100,000 products and must open
// at once).
enum class FitRows { All, Read };
void FitGridColumns(DBGridEh* AGrid, FitRows rows = FitRows::All);
// The operator's saved layout when there is one, else columns fitted to
// their content: a list opened for the first time shows whole names.
void RestoreOrFitDBGridCol(const QString& AFileName, DBGridEh* AGrid, FitRows rows = FitRows::All);
// The width FitGridColumns gives a column whose widest text is `units` wide
// in a font of these metrics, capped at kFittedWidthCap; for grids that are
// no DBGridEh (the bill entry grid).
int FittedColumnWidth(const QFontMetrics& fm, int units);
// The caption list split as DBGridEhSum reads it.
QStringList SplitCaptionList(const QString& list);
// Path of a window's layout file.
QString GridLayoutFile(const QString& AFileName);
