#pragma once
#include "TestEnv.h"
#include "reports/ReportEngine.h"
#include "reports/ReportKinds.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QtTest>

// One stored bill of every kind (tests/fixtures/report_bills.sql) on top of
// the demo shop, and the shipped report templates copied into the test's
// program folder.
namespace BillFixtures {

inline QString sourceDir()
{
    return qEnvironmentVariable("LANXU_SOURCE_DIR");
}

inline void insertBills(const TestEnv& env)
{
    QFile f(sourceDir() + QStringLiteral("/tests/fixtures/report_bills.sql"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read bill fixtures");
    const QString sql = QString::fromUtf8(f.readAll());
    for (const QString& stmt : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        QString s = stmt;
        while (s.startsWith(QStringLiteral("--")))
            s = s.section(QLatin1Char('\n'), 1);
        if (!s.trimmed().isEmpty())
            env.exec(s);
    }
}

// Copies resources/stage/Reports into the program folder.
inline void installTemplates(const TestEnv& env)
{
    const QString from = sourceDir() + QStringLiteral("/resources/stage/Reports/");
    QDir().mkpath(env.home() + QStringLiteral("Reports"));
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        const QString to = env.home() + QStringLiteral("Reports/") + name;
        QFile::remove(to);
        QFile::copy(from + name, to);
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A stored bill in the program folder's template for its kind, the way the
// report window fills the engine (not yet prepared).
inline void loadBill(const TestEnv& env, TBillType kind, const QString& code, ReportEngine& e)
{
    ReportDataSet master, detail;
    LoadBillData(kind, code, master, detail);
    e.loadTemplate(env.home() + ReportFileName(kind));
    e.setDataSet(ReportEngine::kMaster, master, true);
    e.setDataSet(ReportEngine::kDetail, detail, false);
    SetStandardReportVariables(e, detail.rowCount());
}

// A sales shipment with `lines` lines, numbered "SX.20261220-00001".
inline QString insertLongBill(const TestEnv& env, int lines)
{
    const QString code = QStringLiteral("SX.20261220-00001");
    env.exec(QStringLiteral("INSERT INTO SXCH(BillCode,dDate,SXMan,UnitCode,TheUnit,BillMoney,IsSH,OperMan) "
                            "VALUES(?,'2026-12-20','刘芳','KH003','浙江恒通贸易有限公司',?,0,'超级管理员')"),
        {code, lines * 10.0});
    for (int i = 1; i <= lines; ++i)
        env.exec(QStringLiteral("INSERT INTO SXCH_2(BillCode,SH,SpCode,SpName,SpDw,SpQty,SpPrice,SpMoney) "
                                "VALUES(?,?,?,?,'支',1,10,10)"),
            {code, i, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("测试商品%1").arg(i)});
    return code;
}

// Text of a PDF through pdftotext, with compatibility characters folded so
// that CJK radicals some fonts map first compare as the usual characters.
inline QString pdfText(const QString& pdf, int page = 0)
{
    QProcess p;
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

inline int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Paper size of a PDF's first page in whole millimetres.
inline QSize pdfPageMm(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QRegularExpression re(QStringLiteral("Page size:\\s*([\\d.]+) x ([\\d.]+) pts"));
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch())
        return {};
    return {qRound(m.captured(1).toDouble() * 25.4 / 72), qRound(m.captured(2).toDouble() * 25.4 / 72)};
}

} // namespace BillFixtures
