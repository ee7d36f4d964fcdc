#pragma once
#include "reports/ReportTemplate.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class ReportEngine;

// The page of a template at scale: bands one under the other, each with its
// name strip, and their objects. Objects are selected by click, moved by
// dragging and resized by the handle at their lower right corner.
class ReportDesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReportDesignCanvas(ReportTemplate* t, QWidget* parent = nullptr);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object);
    void relayout();
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void edited();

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

    ReportTemplate* m_t;
    double m_px = 3.6;
    int m_band = -1;
    int m_object = -1;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_pressGeom; // x, y, w, h of the object in mm when pressed
};

// "报表设计": changes a template and saves it back to its file.
class TfrmReportDesigner : public QDialog {
    Q_OBJECT
public:
    // `data` supplies the data sources and variables for the field list and
    // the preview; it is not changed. Throws LxError when the file cannot be read.
    TfrmReportDesigner(const QString& path, const ReportEngine* data, QWidget* parent = nullptr);

    const ReportTemplate& reportTemplate() const { return m_t; }
    bool isModified() const { return m_modified; }
    void selectObject(int band, int object);
    // Edits of the selected object as the property boxes make them.
    void setSelectedText(const QString& text);
    void setBandHeight(double mm);
    void addText();
    void deleteSelected();
    bool save();
    void preview();

    void done(int r) override;

private:
    void buildUi();
    void loadProperties();
    void storeProperties();
    void markModified();
    ReportObject* selected();
    void insertField(const QString& expression);

    QString m_path;
    const ReportEngine* m_data;
    ReportTemplate m_t;
    bool m_modified = false;
    bool m_loading = false;

    ReportDesignCanvas* m_canvas = nullptr;
    QLabel* lblBand = nullptr;
    QDoubleSpinBox* spnBandHeight = nullptr;
    QWidget* m_objectBox = nullptr;
    QPlainTextEdit* edtText = nullptr;
    QComboBox* cbbFont = nullptr;
    QDoubleSpinBox* spnSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QComboBox* cbbAlign = nullptr;
    QDoubleSpinBox* spnX = nullptr;
    QDoubleSpinBox* spnY = nullptr;
    QDoubleSpinBox* spnW = nullptr;
    QDoubleSpinBox* spnH = nullptr;
    QCheckBox* chkFrame[4] = {};
    QLineEdit* edtFormat = nullptr;
    QListWidget* lstFields = nullptr;
};
