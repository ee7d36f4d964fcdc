#pragma once
#include "reports/PreparedReport.h"

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class ReportEngine;

// Shows one page of a prepared report on a sheet of paper, with the place
// found last marked.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(ReportEngine* engine, QWidget* parent = nullptr);
    void setEngine(ReportEngine* engine);
    void setPage(int index);
    void setPixelsPerMm(double px);
    double pixelsPerMm() const { return m_px; }
    // The marked place on the current page, in millimetres; nullopt: none.
    void setHighlight(const std::optional<QRectF>& mm);
    std::optional<QRectF> highlight() const { return m_highlight; }
    // Where a point of the page (millimetres) is in the widget.
    QPointF toWidget(const QPointF& mm) const;
    // The pages were made again: the picture of the last one is stale.
    void pagesChanged();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ReportEngine* m_engine;
    int m_page = 0;
    double m_px = 3.78;
    std::optional<QRectF> m_highlight;
    QImage m_cache;
    int m_cachePage = -1;
    double m_cachePx = 0;
};

// The preview: page navigation, zoom, outline, find, print, export (PDF,
// pictures, Excel), page setup, the template's designer, and saving and
// opening the prepared report as a file.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    // `engine` must be prepared and outlive the window.
    explicit TfrmPreview(ReportEngine* engine, QWidget* parent = nullptr);
    // A report of its own, such as one opened from a file.
    explicit TfrmPreview(std::unique_ptr<ReportEngine> engine, QWidget* parent = nullptr);
    ~TfrmPreview() override;

    // Asks for a saved report file and shows it in a preview of its own.
    // A file that is not one, or is damaged, is refused with the reason.
    static void OpenReportFile(QWidget* parent = nullptr);

    ReportEngine* engine() const { return m_engine; }
    int currentPage() const { return m_page; } // from 0
    void setPage(int index);
    // Zoom by percent of the real size, or by fitting the page.
    enum class Fit { None, Width, Page };
    void setZoom(int percent);
    void setFit(Fit fit);

    void printReport();
    void exportPdf();
    void exportPng();
    void exportExcel();
    void pageSetup();
    void editTemplate();
    void saveReport();
    void openReport();

    // Find: shows the find bar; findNext/findPrevious search for its text
    // across all pages and mark the next place in turn.
    void showFind();
    void findNext();
    void findPrevious();
    const QVector<ReportFindHit>& findHits() const { return m_hits; }
    int currentHit() const { return m_hit; } // -1: none

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void applyZoom();
    void updateNavigation();
    void updateTitle();
    // After the pages were made again (page setup, edited template, another
    // file): navigation, outline and find start over.
    void pagesChanged();
    void fillOutline();
    void outlineClicked(QTreeWidgetItem* item);
    void showPlace(int page, double yMm);
    void find(int step);
    void showHit();
    // The file name the operator chose for an export, with `suffix` and the
    // question before overwriting `existing`; empty when not to write.
    QString askExportFile(const QString& caption, const QString& suffix, const QString& filter);
    void replaceEngine(std::unique_ptr<ReportEngine> engine);

    std::unique_ptr<ReportEngine> m_own;
    ReportEngine* m_engine;
    std::unique_ptr<QPrinter> m_printer;
    ReportPageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSplitter* m_split = nullptr;
    QTreeWidget* tvOutline = nullptr;
    QSpinBox* edtPage = nullptr;
    QLabel* lblPages = nullptr;
    QComboBox* cbbZoom = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* edtFind = nullptr;
    QLabel* lblFindResult = nullptr;
    int m_page = 0;
    int m_zoom = 100;
    Fit m_fit = Fit::Width;

    QString m_findText; // what m_hits were found for
    QVector<ReportFindHit> m_hits;
    int m_hit = -1;
};
