#pragma once
#include <QDialog>
#include <QImage>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class ReportEngine;

// Shows one page of a prepared report on a sheet of paper.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(ReportEngine* engine, QWidget* parent = nullptr);
    void setPage(int index);
    void setPixelsPerMm(double px);
    double pixelsPerMm() const { return m_px; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ReportEngine* m_engine;
    int m_page = 0;
    double m_px = 3.78;
    QImage m_cache;
    int m_cachePage = -1;
    double m_cachePx = 0;
};

// The preview: page navigation, zoom, print, PDF export and page setup.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    // `engine` must be prepared and outlive the window.
    explicit TfrmPreview(ReportEngine* engine, QWidget* parent = nullptr);
    ~TfrmPreview() override;

    int currentPage() const { return m_page; } // from 0
    void setPage(int index);
    // Zoom by percent of the real size, or by fitting the page.
    enum class Fit { None, Width, Page };
    void setZoom(int percent);
    void setFit(Fit fit);

    void printReport();
    void exportPdf();
    void pageSetup();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyZoom();
    void updateNavigation();

    ReportEngine* m_engine;
    std::unique_ptr<QPrinter> m_printer;
    ReportPageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* edtPage = nullptr;
    QLabel* lblPages = nullptr;
    QComboBox* cbbZoom = nullptr;
    int m_page = 0;
    int m_zoom = 100;
    Fit m_fit = Fit::Width;
};
