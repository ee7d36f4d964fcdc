#include "TfrmReportDesigner.h"

#include "TfrmPreview.h"
#include "common/LxError.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRender.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr double kLeft = 40; // pixels left of the band area (page margin shows here)
constexpr double kTop = 12;
constexpr double kStrip = 18; // band name strip above each band
constexpr double kHandle = 7;

double snap(double mm)
{
    return std::round(mm * 2.0) / 2.0;
}

QFont designFont(const ReportFont& f, double px)
{
    QFont q;
    QStringList families{f.family};
    families << ReportFontFallbacks();
    q.setFamilies(families);
    q.setPixelSize(std::max(4, int(std::lround(f.size * 25.4 / 72.0 * px))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}
} // namespace

ReportDesignCanvas::ReportDesignCanvas(ReportTemplate* t, QWidget* parent) : QWidget(parent), m_t(t)
{
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    relayout();
}

void ReportDesignCanvas::relayout()
{
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize ReportDesignCanvas::sizeHint() const
{
    double h = kTop;
    for (const ReportBand& b : m_t->bands)
        h += kStrip + b.height * m_px;
    return QSize(int(kLeft + m_t->contentWidth() * m_px + m_t->marginRight * m_px + 30), int(h + 40));
}

double ReportDesignCanvas::bandTop(int band) const
{
    double y = kTop;
    for (int i = 0; i < band && i < m_t->bands.size(); ++i)
        y += kStrip + m_t->bands[i].height * m_px;
    return y + kStrip;
}

int ReportDesignCanvas::bandAt(double y) const
{
    for (int i = 0; i < m_t->bands.size(); ++i) {
        const double top = bandTop(i);
        if (y >= top - kStrip && y < top + m_t->bands[i].height * m_px)
            return i;
    }
    return -1;
}

QRectF ReportDesignCanvas::objectRect(int band, int object) const
{
    const ReportObject& o = m_t->bands[band].objects[object];
    QRectF r(kLeft + o.x * m_px, bandTop(band) + o.y * m_px, o.w * m_px, o.h * m_px);
    return r.normalized();
}

void ReportDesignCanvas::select(int band, int object)
{
    m_band = band;
    m_object = object;
    update();
    emit selectionChanged();
}

void ReportDesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x8a, 0x90, 0x96));
    const double width = m_t->contentWidth() * m_px;
    const double paperLeft = kLeft - m_t->marginLeft * m_px;
    const double paperRight = kLeft + width + m_t->marginRight * m_px;
    p.fillRect(QRectF(paperLeft, 0, paperRight - paperLeft, height()), Qt::white);
    QFont stripFont = font();
    stripFont.setPixelSize(11);
    for (int b = 0; b < m_t->bands.size(); ++b) {
        const ReportBand& band = m_t->bands[b];
        const double top = bandTop(b);
        const QRectF strip(paperLeft, top - kStrip, paperRight - paperLeft, kStrip);
        const bool bandSelected = b == m_band;
        p.fillRect(strip, bandSelected ? QColor(0xb8, 0xd0, 0xee) : QColor(0xe3, 0xec, 0xf7));
        p.setFont(stripFont);
        p.setPen(QColor(0x24, 0x3b, 0x5a));
        p.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QStringLiteral("%1  %2    高 %3 mm%4")
                .arg(BandTypeCaption(band.type), BandTypeName(band.type))
                .arg(band.height)
                .arg(band.fillTo.isEmpty() ? QString() : QStringLiteral("    填充至 ") + band.fillTo));
        p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1, Qt::DashLine));
        p.drawLine(QPointF(paperLeft, top + band.height * m_px), QPointF(paperRight, top + band.height * m_px));
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject& o = band.objects[i];
            const QRectF r(kLeft + o.x * m_px, top + o.y * m_px, o.w * m_px, o.h * m_px);
            switch (o.kind) {
            case ReportObject::Kind::Line:
                p.setPen(QPen(o.color, std::max(1.0, o.lineWidth * m_px)));
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ReportObject::Kind::Rect:
                p.setPen(QPen(o.color, std::max(1.0, o.lineWidth * m_px)));
                p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
                p.drawRect(r);
                p.setBrush(Qt::NoBrush);
                break;
            case ReportObject::Kind::Text:
            case ReportObject::Kind::Columns: {
                if (o.fill.isValid())
                    p.fillRect(r, o.fill);
                p.setPen(QPen(QColor(0xc8, 0xcc, 0xd2), 1, Qt::DotLine));
                p.drawRect(r);
                p.setPen(QPen(Qt::black, std::max(1.0, o.frameWidth * m_px)));
                if (o.frame.contains(QLatin1Char('L')))
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (o.frame.contains(QLatin1Char('T')))
                    p.drawLine(r.topLeft(), r.topRight());
                if (o.frame.contains(QLatin1Char('R')))
                    p.drawLine(r.topRight(), r.bottomRight());
                if (o.frame.contains(QLatin1Char('B')))
                    p.drawLine(r.bottomLeft(), r.bottomRight());
                p.setFont(designFont(o.font, m_px));
                p.setPen(o.kind == ReportObject::Kind::Columns ? QColor(0x2f, 0x6f, 0xb5) : o.color);
                const QString text = o.kind == ReportObject::Kind::Columns
                    ? QStringLiteral("«数据列：%1»")
                          .arg(o.part == QLatin1String("caption")  ? QStringLiteral("标题")
                                  : o.part == QLatin1String("sum") ? QStringLiteral("合计")
                                                                   : QStringLiteral("内容"))
                    : o.text;
                p.drawText(
                    r.adjusted(0.8 * m_px, 0, -0.8 * m_px, 0), int(o.align) | (o.wrap ? Qt::TextWordWrap : 0), text);
                break;
            }
            }
            if (b == m_band && i == m_object) {
                const QRectF s = objectRect(b, i).adjusted(-1, -1, 1, 1);
                p.setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(s);
                p.fillRect(
                    QRectF(s.right() - kHandle, s.bottom() - kHandle, kHandle, kHandle), QColor(0x1e, 0x6f, 0xd9));
            }
        }
    }
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    const QPointF pos = e->position();
    const int b = bandAt(pos.y());
    if (b < 0) {
        select(-1, -1);
        return;
    }
    int hit = -1;
    const auto& objects = m_t->bands[b].objects;
    for (int i = int(objects.size()) - 1; i >= 0 && hit < 0; --i)
        if (objectRect(b, i).adjusted(-3, -3, 3, 3).contains(pos))
            hit = i;
    select(b, hit);
    if (hit < 0 || e->button() != Qt::LeftButton)
        return;
    const QRectF r = objectRect(b, hit);
    const QRectF handle(r.right() - kHandle - 2, r.bottom() - kHandle - 2, kHandle + 5, kHandle + 5);
    m_drag = handle.contains(pos) ? Drag::Resize : Drag::Move;
    m_pressPos = pos;
    const ReportObject& o = objects[hit];
    m_pressGeom = QRectF(o.x, o.y, o.w, o.h);
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (m_drag == Drag::None || m_band < 0 || m_object < 0) {
        if (m_band >= 0 && m_object >= 0) {
            const QRectF r = objectRect(m_band, m_object);
            const QRectF handle(r.right() - kHandle - 2, r.bottom() - kHandle - 2, kHandle + 5, kHandle + 5);
            setCursor(handle.contains(e->position()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        }
        return;
    }
    ReportObject& o = m_t->bands[m_band].objects[m_object];
    const QPointF d = (e->position() - m_pressPos) / m_px;
    if (m_drag == Drag::Move) {
        o.x = snap(m_pressGeom.x() + d.x());
        o.y = std::max(0.0, snap(m_pressGeom.y() + d.y()));
    } else {
        const bool line = o.kind == ReportObject::Kind::Line;
        o.w = snap(m_pressGeom.width() + d.x());
        o.h = snap(m_pressGeom.height() + d.y());
        if (!line) {
            o.w = std::max(1.0, o.w);
            o.h = std::max(1.0, o.h);
        }
    }
    update();
    emit edited();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::None;
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent* e)
{
    if (m_band < 0 || m_object < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    ReportObject& o = m_t->bands[m_band].objects[m_object];
    const double step = (e->modifiers() & Qt::ControlModifier) ? 0.1 : 0.5;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left:
        (resize ? o.w : o.x) -= step;
        break;
    case Qt::Key_Right:
        (resize ? o.w : o.x) += step;
        break;
    case Qt::Key_Up:
        (resize ? o.h : o.y) -= step;
        break;
    case Qt::Key_Down:
        (resize ? o.h : o.y) += step;
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    update();
    emit edited();
}

TfrmReportDesigner::TfrmReportDesigner(const QString& path, const ReportEngine* data, QWidget* parent)
    : QDialog(parent), m_path(path), m_data(data), m_t(ReportTemplate::load(path))
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("岚序报表设计器 - ") + QFileInfo(path).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildUi();
    loadProperties();
}

void TfrmReportDesigner::buildUi()
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QColor blue(0x2f, 0x6f, 0xb5), green(0x2e, 0x8b, 0x57), red(0xb0, 0x3a, 0x2e), grey(0x60, 0x6a, 0x74);
    auto add = [&](const char* name, const QString& text, const QString& glyph, const QColor& c, auto slot) {
        QAction* a = bar->addAction(GlyphIcon(glyph, c), text, this, slot);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    add("actAddText", QStringLiteral("添加文本"), QStringLiteral("文"), blue, &TfrmReportDesigner::addText);
    QAction* del
        = add("actDelete", QStringLiteral("删除对象"), QStringLiteral("删"), red, &TfrmReportDesigner::deleteSelected);
    del->setShortcut(QKeySequence::Delete);
    bar->addSeparator();
    add("actPreview", QStringLiteral("预览"), QStringLiteral("览"), grey, &TfrmReportDesigner::preview);
    QAction* saveAct = add("actSave", QStringLiteral("保存"), QStringLiteral("存"), green, [this] { save(); });
    saveAct->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), QStringLiteral("×"), red, &QDialog::reject);

    m_canvas = new ReportDesignCanvas(&m_t, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    connect(m_canvas, &ReportDesignCanvas::selectionChanged, this, &TfrmReportDesigner::loadProperties);
    connect(m_canvas, &ReportDesignCanvas::edited, this, [this] {
        markModified();
        loadProperties();
    });

    // Properties of the selected band and object.
    auto* panel = new QWidget(this);
    auto* pl = new QVBoxLayout(panel);
    auto* bandBox = new QGroupBox(QStringLiteral("数据带"), panel);
    auto* bf = new QFormLayout(bandBox);
    lblBand = new QLabel(bandBox);
    spnBandHeight = new QDoubleSpinBox(bandBox);
    spnBandHeight->setObjectName(QStringLiteral("spnBandHeight"));
    spnBandHeight->setRange(0, 1000);
    spnBandHeight->setSingleStep(0.5);
    spnBandHeight->setSuffix(QStringLiteral(" mm"));
    bf->addRow(QStringLiteral("类型"), lblBand);
    bf->addRow(QStringLiteral("高度"), spnBandHeight);
    connect(spnBandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_loading)
            setBandHeight(v);
    });

    auto* objBox = new QGroupBox(QStringLiteral("对象"), panel);
    m_objectBox = objBox;
    auto* of = new QFormLayout(objBox);
    edtText = new QPlainTextEdit(objBox);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setFixedHeight(64);
    cbbFont = new QComboBox(objBox);
    cbbFont->setObjectName(QStringLiteral("cbbFont"));
    cbbFont->setEditable(true);
    cbbFont->addItems({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    spnSize = new QDoubleSpinBox(objBox);
    spnSize->setObjectName(QStringLiteral("spnSize"));
    spnSize->setRange(1, 200);
    spnSize->setSingleStep(0.5);
    auto* styles = new QHBoxLayout;
    chkBold = new QCheckBox(QStringLiteral("粗体"), objBox);
    chkItalic = new QCheckBox(QStringLiteral("斜体"), objBox);
    chkUnderline = new QCheckBox(QStringLiteral("下划线"), objBox);
    styles->addWidget(chkBold);
    styles->addWidget(chkItalic);
    styles->addWidget(chkUnderline);
    cbbAlign = new QComboBox(objBox);
    cbbAlign->setObjectName(QStringLiteral("cbbAlign"));
    cbbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    auto spin = [&](const char* name) {
        auto* s = new QDoubleSpinBox(objBox);
        s->setObjectName(QLatin1String(name));
        s->setRange(-500, 2000);
        s->setSingleStep(0.5);
        // Shown to the hundredth so that editing an object's text does not
        // shift it by rounding its position.
        s->setDecimals(2);
        return s;
    };
    spnX = spin("spnX");
    spnY = spin("spnY");
    spnW = spin("spnW");
    spnH = spin("spnH");
    auto* pos = new QHBoxLayout;
    for (auto* s : {spnX, spnY})
        pos->addWidget(s);
    auto* size = new QHBoxLayout;
    for (auto* s : {spnW, spnH})
        size->addWidget(s);
    auto* frames = new QHBoxLayout;
    const QString sides[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"), QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        chkFrame[i] = new QCheckBox(sides[i], objBox);
        frames->addWidget(chkFrame[i]);
    }
    edtFormat = new QLineEdit(objBox);
    edtFormat->setObjectName(QStringLiteral("edtFormat"));
    edtFormat->setPlaceholderText(QStringLiteral("如 #,##0.00"));
    of->addRow(QStringLiteral("内容"), edtText);
    of->addRow(QStringLiteral("字体"), cbbFont);
    of->addRow(QStringLiteral("字号"), spnSize);
    of->addRow(QString(), styles);
    of->addRow(QStringLiteral("对齐"), cbbAlign);
    of->addRow(QStringLiteral("位置 (mm)"), pos);
    of->addRow(QStringLiteral("大小 (mm)"), size);
    of->addRow(QStringLiteral("边框"), frames);
    of->addRow(QStringLiteral("数字格式"), edtFormat);

    auto changed = [this] {
        if (!m_loading)
            storeProperties();
    };
    connect(edtText, &QPlainTextEdit::textChanged, this, changed);
    connect(cbbFont, &QComboBox::currentTextChanged, this, changed);
    connect(cbbAlign, &QComboBox::currentIndexChanged, this, changed);
    connect(edtFormat, &QLineEdit::textEdited, this, changed);
    for (auto* s : {spnSize, spnX, spnY, spnW, spnH})
        connect(s, &QDoubleSpinBox::valueChanged, this, changed);
    for (auto* c : {chkBold, chkItalic, chkUnderline, chkFrame[0], chkFrame[1], chkFrame[2], chkFrame[3]})
        connect(c, &QCheckBox::toggled, this, changed);

    auto* fieldBox = new QGroupBox(QStringLiteral("数据字段与变量（双击插入）"), panel);
    auto* fl = new QVBoxLayout(fieldBox);
    lstFields = new QListWidget(fieldBox);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    fl->addWidget(lstFields);
    if (m_data) {
        for (const QString& source : {ReportEngine::kMaster, ReportEngine::kDetail})
            if (const ReportDataSet* ds = m_data->dataSet(source))
                for (const QString& f : ds->fields())
                    lstFields->addItem(QStringLiteral("%1.\"%2\"").arg(source, f));
        for (const ReportEngine::Variable& v : m_data->variables())
            lstFields->addItem(v.name);
    }
    for (const char* s : {"Page", "TotalPages", "Line", "Date", "SmallToBig(SUM(从表.\"金额\"))", "SUM(从表.\"金额\")"})
        lstFields->addItem(QString::fromUtf8(s));
    connect(lstFields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { insertField(it->text()); });

    pl->addWidget(bandBox);
    pl->addWidget(objBox);
    pl->addWidget(fieldBox, 1);
    panel->setMinimumWidth(320);

    auto* split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(panel);
    split->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    resize(1200, 760);
}

ReportObject* TfrmReportDesigner::selected()
{
    const int b = m_canvas->selectedBand(), o = m_canvas->selectedObject();
    if (b < 0 || b >= m_t.bands.size() || o < 0 || o >= m_t.bands[b].objects.size())
        return nullptr;
    return &m_t.bands[b].objects[o];
}

void TfrmReportDesigner::loadProperties()
{
    m_loading = true;
    const int b = m_canvas->selectedBand();
    const bool haveBand = b >= 0 && b < m_t.bands.size();
    spnBandHeight->setEnabled(haveBand);
    lblBand->setText(haveBand ? BandTypeCaption(m_t.bands[b].type) + QStringLiteral("（")
                + BandTypeName(m_t.bands[b].type) + QStringLiteral("）")
                              : QStringLiteral("（未选择）"));
    if (haveBand)
        spnBandHeight->setValue(m_t.bands[b].height);
    const ReportObject* o = selected();
    m_objectBox->setEnabled(o != nullptr);
    if (o) {
        if (edtText->toPlainText() != o->text)
            edtText->setPlainText(o->text);
        edtText->setEnabled(o->kind == ReportObject::Kind::Text);
        cbbFont->setCurrentText(o->font.family);
        spnSize->setValue(o->font.size);
        chkBold->setChecked(o->font.bold);
        chkItalic->setChecked(o->font.italic);
        chkUnderline->setChecked(o->font.underline);
        cbbAlign->setCurrentIndex((o->align & Qt::AlignHCenter) ? 1 : (o->align & Qt::AlignRight) ? 2 : 0);
        spnX->setValue(o->x);
        spnY->setValue(o->y);
        spnW->setValue(o->w);
        spnH->setValue(o->h);
        const char* letters = "LTRB";
        for (int i = 0; i < 4; ++i)
            chkFrame[i]->setChecked(o->frame.contains(QLatin1Char(letters[i])));
        edtFormat->setText(o->format);
    } else {
        edtText->clear();
    }
    m_loading = false;
}

void TfrmReportDesigner::storeProperties()
{
    ReportObject* o = selected();
    if (!o)
        return;
    if (o->kind == ReportObject::Kind::Text)
        o->text = edtText->toPlainText();
    o->font.family
        = cbbFont->currentText().trimmed().isEmpty() ? ReportFont().family : cbbFont->currentText().trimmed();
    o->font.size = spnSize->value();
    o->font.bold = chkBold->isChecked();
    o->font.italic = chkItalic->isChecked();
    o->font.underline = chkUnderline->isChecked();
    const Qt::Alignment h = cbbAlign->currentIndex() == 1 ? Qt::AlignHCenter
        : cbbAlign->currentIndex() == 2                   ? Qt::AlignRight
                                                          : Qt::AlignLeft;
    o->align = h | (o->align & Qt::AlignVertical_Mask);
    o->x = spnX->value();
    o->y = spnY->value();
    o->w = spnW->value();
    o->h = spnH->value();
    QString frame;
    const char* letters = "LTRB";
    for (int i = 0; i < 4; ++i)
        if (chkFrame[i]->isChecked())
            frame += QLatin1Char(letters[i]);
    o->frame = frame;
    o->format = edtFormat->text().trimmed();
    markModified();
    m_canvas->update();
}

void TfrmReportDesigner::markModified()
{
    m_modified = true;
    if (!windowTitle().endsWith(QLatin1Char('*')))
        setWindowTitle(windowTitle() + QLatin1Char('*'));
}

void TfrmReportDesigner::selectObject(int band, int object)
{
    m_canvas->select(band, object);
}

void TfrmReportDesigner::setSelectedText(const QString& text)
{
    edtText->setPlainText(text);
}

void TfrmReportDesigner::setBandHeight(double mm)
{
    const int b = m_canvas->selectedBand();
    if (b < 0 || b >= m_t.bands.size())
        return;
    m_t.bands[b].height = mm;
    markModified();
    m_canvas->relayout();
    if (spnBandHeight->value() != mm) {
        m_loading = true;
        spnBandHeight->setValue(mm);
        m_loading = false;
    }
}

void TfrmReportDesigner::insertField(const QString& expression)
{
    if (!selected() || selected()->kind != ReportObject::Kind::Text)
        return;
    edtText->insertPlainText(QLatin1Char('[') + expression + QLatin1Char(']'));
    edtText->setFocus();
}

void TfrmReportDesigner::addText()
{
    int b = m_canvas->selectedBand();
    if (b < 0 || b >= m_t.bands.size()) {
        if (m_t.bands.isEmpty())
            return;
        b = 0;
    }
    ReportObject o;
    o.text = QStringLiteral("新文本");
    o.w = 40;
    o.h = std::min(6.0, std::max(3.0, m_t.bands[b].height));
    m_t.bands[b].objects.push_back(o);
    markModified();
    m_canvas->select(b, int(m_t.bands[b].objects.size()) - 1);
    edtText->setFocus();
    edtText->selectAll();
}

void TfrmReportDesigner::deleteSelected()
{
    const int b = m_canvas->selectedBand(), o = m_canvas->selectedObject();
    if (!selected())
        return;
    m_t.bands[b].objects.removeAt(o);
    markModified();
    m_canvas->select(b, -1);
}

bool TfrmReportDesigner::save()
{
    try {
        m_t.save(m_path);
    } catch (const LxError& e) {
        ShowError(QStringLiteral("保存报表模板失败：") + e.message());
        return false;
    }
    m_modified = false;
    setWindowTitle(QStringLiteral("岚序报表设计器 - ") + QFileInfo(m_path).fileName());
    return true;
}

void TfrmReportDesigner::preview()
{
    if (!m_data)
        return;
    ReportEngine engine = *m_data;
    engine.setTemplate(m_t, m_path);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        engine.prepare();
        QApplication::restoreOverrideCursor();
    } catch (const LxError& e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.message());
        return;
    }
    TfrmPreview dlg(&engine, this);
    Prompt::current().exec(&dlg);
}

void TfrmReportDesigner::done(int r)
{
    if (m_modified) {
        if (AskQuestion(QStringLiteral("报表模板已修改，是否保存？")) && !save())
            return;
    }
    QDialog::done(r);
}
