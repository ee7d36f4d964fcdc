/*
 * Lets the operator choose what to do with one report template: preview it, print it straight to
 * the default printer, or open it in the designer. Each public entry point first stores the master
 * and detail data, the template path and whether list variables apply, then calls showWindow,
 * which runs the dialog modally. On confirmation, btnYesClick builds a ReportEngine from that
 * stored state and hands it to the preview, the printer or the designer. Errors are reported in a
 * message and leave the dialog open.
 */
#include "TfrmReport.h"

#include "common/DialogParts.h"

#include "ReportPrinting.h"
#include "TfrmPreview.h"
#include "TfrmReportDesigner.h"
#include "buildinfo.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "reports/ReportEngine.h"
#include "security/Rights.h"
#include "settings/RunTime.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmReport::TfrmReport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("报表输出"));
    buildUi();
}

TfrmReport::~TfrmReport() = default;

// Returns a constant fixed at build time; it is appended to the error messages below.
QString TfrmReport::supportUrl()
{
    return QStringLiteral(LANXU_SUPPORT_URL);
}

void TfrmReport::buildUi()
{
    ltvReport = new QTreeWidget(this);
    ltvReport->setObjectName(QStringLiteral("ltvReport"));
    ltvReport->setHeaderLabels({QStringLiteral("报表名称")});
    ltvReport->setRootIsDecorated(false);
    // The list holds this single entry and makes it current, so there is always a selection to
    // confirm.
    auto* item = new QTreeWidgetItem(ltvReport, {QStringLiteral("报表模版")});
    ltvReport->setCurrentItem(item);
    ltvReport->setMinimumWidth(180);

    auto* box = new QGroupBox(QStringLiteral("输出选项"), this);
    btnPrv = new QRadioButton(QStringLiteral("预览打印"), box);
    btnPrv->setObjectName(QStringLiteral("btnPrv"));
    btnPrint = new QRadioButton(QStringLiteral("直接打印"), box);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnDesign = new QRadioButton(QStringLiteral("设计报表"), box);
    btnDesign->setObjectName(QStringLiteral("btnDesign"));
    btnPrv->setChecked(true);
    // The templates are shared by every operator: changing them is system
    // setting work, for those who may open 系统参数设置.
    btnDesign->setEnabled(mayDesign());
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(btnPrv);
    boxLayout->addWidget(btnPrint);
    boxLayout->addWidget(btnDesign);
    boxLayout->addStretch();

    btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setDefault(true);
    btnExit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnYes, &QPushButton::clicked, this, &TfrmReport::btnYesClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click acts like the Yes button and ignores the item: the template set by the entry
    // point is what opens.
    connect(ltvReport, &QTreeWidget::itemDoubleClicked, this, &TfrmReport::btnYesClick);

    auto* right = new QVBoxLayout;
    right->addWidget(box, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYes);
    buttons->addWidget(btnExit);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addWidget(ltvReport, 1);
    main->addLayout(right);
    resize(420, 240);
}

// Without a connected database the answer is false. Otherwise it is the current user's right to
// the mmSysSet menu item.
bool TfrmReport::mayDesign()
{
    if (!dm() || !dm()->isConnected())
        return false;
    try {
        return MayUseMenuItem(dm()->db(), rt().CurUserCode, QStringLiteral("mmSysSet"));
    } catch (const LxError&) {
        return false; // rights that cannot be read deny
    }
}

// Title and period only reach the engine when list variables apply; see makeEngine.
void TfrmReport::SetReportTitle(const QString& title, const QString& period)
{
    m_title = title;
    m_period = period;
}

void TfrmReport::ShowReport(PrintKind BillType, const QString& sBillCode)
{
    // Report kinds may start from the generic list template.
    m_listVariables = !IsBillKind(BillType);
    // An empty title falls back to the template's base name. For example, a template file named
    // Sales.rep gives the title Sales.
    if (m_listVariables && m_title.isEmpty())
        m_title = QFileInfo(ReportFileName(BillType)).completeBaseName();
    try {
        if (IsBillKind(BillType)) {
            LoadBillData(BillType, sBillCode, m_master, m_detail);
        } else {
            // Report kinds read the data set published under the kind's name. A missing or empty
            // set warns and stops before any window opens.
            const ReportDataSet* data = PublishedReportDataSet(ReportDataSetName(BillType));
            if (!data || data->rowCount() == 0) {
                ShowWarning(QStringLiteral("没有数据可打印。"));
                return;
            }
            // Master and detail are the same rows for report kinds.
            m_master = *data;
            m_detail = *data;
        }
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打印出错,读取系统表失败，错误信息：") + e.message());
        return;
    }
    m_templatePath = rt().AppPath + ReportFileName(BillType);
    showWindow();
}

// Nothing checks for empty data here. Non-bill kinds get an empty path, so showWindow refuses them
// with the missing-file error.
void TfrmReport::ShowReport(PrintKind BillType, const ReportDataSet& ado1, const ReportDataSet& ado2)
{
    m_master = ado1;
    m_detail = ado2;
    m_listVariables = false;
    // Only the bills print from an entry window's own data.
    m_templatePath = IsBillKind(BillType) ? rt().AppPath + ReportFileName(BillType) : QString();
    showWindow();
}

void TfrmReport::ShowListReport(const QString& title, const QString& period, const ReportDataSet& data)
{
    m_master = data;
    m_detail = data;
    m_title = title;
    m_period = period;
    m_listVariables = true;
    m_templatePath = rt().AppPath + kListReportFile;
    showWindow();
}

void TfrmReport::ShowTemplate(const QString& templatePath, const ReportDataSet& data)
{
    m_master = data;
    m_detail = data;
    m_listVariables = false;
    m_templatePath = rt().AppPath + templatePath;
    showWindow();
}

// Returns false only when the template is missing; otherwise the dialog is executed modally.
bool TfrmReport::showWindow()
{
    if (m_templatePath.isEmpty() || !QFileInfo::exists(m_templatePath)) {
        ShowError(QStringLiteral("报表文件不存在，请联系软件开发商。"));
        return false;
    }
    Prompt::current().exec(this);
    return true;
}

// The template loads before the data sets are bound. Standard variables receive the detail row
// count. List variables are quoted and placed under the " 报表参数" category. The designer passes
// prepare=false, so its engine is never prepared.
std::unique_ptr<ReportEngine> TfrmReport::makeEngine(bool prepare)
{
    auto engine = std::make_unique<ReportEngine>();
    engine->loadTemplate(m_templatePath);
    engine->setDataSet(ReportEngine::kMaster, m_master, true);
    engine->setDataSet(ReportEngine::kDetail, m_detail, false);
    SetStandardReportVariables(*engine, m_detail.rowCount());
    if (m_listVariables) {
        engine->addCategory(QStringLiteral(" 报表参数"));
        engine->addVariable(QStringLiteral("ReportTitle"), QuotedStr(m_title));
        engine->addVariable(QStringLiteral("ReportPeriod"), QuotedStr(m_period));
    }
    if (prepare)
        engine->prepare();
    return engine;
}

void TfrmReport::btnYesClick()
{
    // The file is checked again at every confirmation, not only when the window opened.
    if (!QFileInfo::exists(m_templatePath)) {
        ShowError(QStringLiteral("报表文件不存在，请与软件开发商联系。(官方网站") + supportUrl() + QStringLiteral(")"));
        return;
    }
    try {
        if (btnDesign->isChecked()) {
            // The right is asked again at click time, not taken from the radio button's enabled
            // state.
            if (!mayDesign()) {
                ShowWarning(QStringLiteral("当前操作员没有修改报表模板的权限（需要“系统参数设置”的权限）。"));
                return;
            }
            // The engine is kept in a member so it outlives the modal designer or preview that
            // uses it. Each confirmation replaces the previous one.
            m_engine = makeEngine(false);
            ShowWarning(QStringLiteral("警告！在不熟悉岚序报表设计器前请勿修改本报表模板。"));
            TfrmReportDesigner designer(m_templatePath, m_engine.get(), this);
            Prompt::current().exec(&designer);
        } else {
            {
                // The busy cursor is scoped to preparation only, so it is restored before the
                // preview runs.
                BusyCursor busy;
                m_engine = makeEngine(true);
            }
            if (btnPrint->isChecked()) {
                BusyCursor busy;
                PrintReportToDefaultPrinter(*m_engine);
            } else {
                TfrmPreview preview(m_engine.get(), this);
                Prompt::current().exec(&preview);
            }
        }
    } catch (const LxError& e) {
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + e.message()
            + QStringLiteral("; 请与软件开发商联系。(官网") + supportUrl() + QStringLiteral(")"));
        return;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + QString::fromLocal8Bit(e.what())
            + QStringLiteral("; 请与软件开发商联系。(官网") + supportUrl() + QStringLiteral(")"));
        return;
    }
    // The dialog closes only after the chosen action finished without throwing.
    accept();
}
