#pragma once
#include "reports/ReportDesign.h"

#include <QDialog>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class ReportEngine;

// The page of a template at scale: bands one under the other, each with its
// name strip, and their objects. Objects are selected by click (Ctrl+click
// adds to the selection), moved by dragging and resized by the handle at
// their lower right corner; positions snap to the grid when it is on.
class ReportDesignCanvas : public QWidget {
    Q_OBJECT
public:
    using Ref = ReportDesign::ObjectRef;
    explicit ReportDesignCanvas(ReportDesign* doc, QWidget* parent = nullptr);
    int selectedBand() const { return m_band; }
    // The first selected object, -1 without one.
    int selectedObject() const { return m_selection.isEmpty() ? -1 : m_selection.first().object; }
    const QVector<Ref>& selection() const { return m_selection; }
    void select(int band, int object);
    void setSelection(int band, const QVector<Ref>& objects);
    void relayout();
    QSize sizeHint() const override;

    double zoom() const { return m_px / kBasePx; }
    void setZoom(double zoom);
    double grid() const { return m_grid; } // millimetres; 0 = free
    void setGrid(double mm);
    // Pixels per millimetre at 100 %.
    static constexpr double kBasePx = 3.6;

signals:
    void selectionChanged();
    // A change the canvas asked for was refused; `reason` says why.
    void refused(const QString& reason);
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QRectF objectRect(int band, int object) const; // in pixels
    double bandTop(int band) const; // pixels, top of the band's area
    int bandAt(double y) const;
    bool isSelected(int band, int object) const;
    void paintObject(QPainter& p, const ReportObject& o, const QRectF& r);

    ReportDesign* m_doc;
    double m_px = kBasePx;
    double m_grid = 0.5;
    int m_band = -1;
    QVector<Ref> m_selection;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_pressPos;
    QVector<ReportObject> m_pressObjects; // the selection as it was when pressed
    int m_dragNo = 0; // one undo step per drag
};

// "报表设计": lays out a template (a new one from scratch, or the one the
// report window prints) and saves it back to its file.
class TfrmReportDesigner : public QDialog {
    Q_OBJECT
public:
    using Ref = ReportDesign::ObjectRef;
    // `data` supplies the data sources and variables for the field list and
    // the preview; it is not changed. Throws LxError when the file cannot be read.
    TfrmReportDesigner(const QString& path, const ReportEngine* data, QWidget* parent = nullptr);

    const ReportTemplate& reportTemplate() const { return m_doc.reportTemplate(); }
    ReportDesign& document() { return m_doc; }
    bool isModified() const { return m_doc.isModified(); }
    void selectObject(int band, int object);
    void selectObjects(const QVector<Ref>& objects);
    QVector<Ref> selectedObjects() const;
    // Edits of the selected object as the property boxes make them.
    void setSelectedText(const QString& text);
    void setBandHeight(double mm);
    void addText();
    // Adds an object of `kind` to the selected band (the first without one);
    // a line runs across (`dx`, `dy`) millimetres.
    void addObject(ReportObject::Kind kind, double dx = 40, double dy = 0);
    void addPicture(); // asks for the file
    void addField(); // a text showing the field chosen in the list
    void deleteSelected();
    void copySelected();
    void paste();
    void undo();
    void redo();
    void alignSelected(ReportDesign::Align how);
    void sameSize(bool width, bool height);
    void addBand(ReportBand::Type type);
    void newTemplate();
    bool save();
    void preview();
    // The entries of the field list, as they are inserted.
    QStringList fieldEntries() const;

    void done(int r) override;

private:
    void buildUi();
    QWidget* buildObjectTab();
    QWidget* buildBandTab();
    QWidget* buildPageTab();
    void loadProperties();
    void storeObject(const std::function<void(ReportObject&)>& change, const QString& merge);
    void storeBand(const std::function<void(ReportBand&)>& change, const QString& merge = QString());
    void storePage();
    // Shows a refused change's reason; true when the change was made.
    bool apply(const QString& refusal);
    void afterChange();
    const ReportObject* selected() const;
    void insertField(const QString& expression);
    void fillFieldList();
    void chooseColor(bool fill);
    int targetBand() const;

    QString m_path;
    const ReportEngine* m_data;
    ReportDesign m_doc;
    bool m_loading = false;
    QString m_title;

    ReportDesignCanvas* m_canvas = nullptr;
    QTabWidget* m_tabs = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QComboBox* cbbZoom = nullptr;
    QComboBox* cbbGrid = nullptr;

    // Object
    QWidget* m_objectBox = nullptr;
    QLabel* lblObject = nullptr;
    QPlainTextEdit* edtText = nullptr;
    QComboBox* cbbFont = nullptr;
    QDoubleSpinBox* spnSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QComboBox* cbbAlign = nullptr;
    QComboBox* cbbVAlign = nullptr;
    QCheckBox* chkWrap = nullptr;
    QDoubleSpinBox* spnX = nullptr;
    QDoubleSpinBox* spnY = nullptr;
    QDoubleSpinBox* spnW = nullptr;
    QDoubleSpinBox* spnH = nullptr;
    QCheckBox* chkFrame[4] = {};
    QDoubleSpinBox* spnPen = nullptr;
    QComboBox* cbbFormat = nullptr;
    QPushButton* btnColor = nullptr;
    QPushButton* btnFill = nullptr;
    QCheckBox* chkFill = nullptr;
    QComboBox* cbbBarcode = nullptr;
    QCheckBox* chkShowText = nullptr;
    QPushButton* btnPicture = nullptr;
    QListWidget* lstFields = nullptr;

    // Band
    QListWidget* lstBands = nullptr;
    QComboBox* cbbBandType = nullptr;
    QDoubleSpinBox* spnBandHeight = nullptr;
    QComboBox* cbbDataset = nullptr;
    QLineEdit* edtFillTo = nullptr;
    QLineEdit* edtCondition = nullptr;

    // Page
    QLineEdit* edtName = nullptr;
    QComboBox* cbbPaper = nullptr;
    QComboBox* cbbOrientation = nullptr;
    QDoubleSpinBox* spnPageW = nullptr;
    QDoubleSpinBox* spnPageH = nullptr;
    QDoubleSpinBox* spnMargin[4] = {};
};
