// Under a system set to another language the program still speaks Chinese:
// its calendars, Qt's own dialogs and the command line's usage.
#include "settings/Locale.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

namespace {
// Texts wholly in English ("Folder", "&Open", "Look in:"); a kind such as
// "PNG 图像" is Chinese enough.
QStringList englishWords(const QStringList& texts)
{
    // Matches only texts that start with an ASCII letter and go on with at least one more letter,
    // space, ampersand, colon or dot. A single Chinese character anywhere makes the whole text
    // fail, so "PNG 图像" passes as Chinese while "Look in:" is reported. Single letters never
    // match.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z &:.]+$"));
    QStringList found;
    for (const QString& t : texts)
        if (word.match(t).hasMatch())
            found << t;
    return found;
}
} // namespace

// Each slot checks one place where the program or Qt could show English. initTestCase first makes
// sure the system really gives English month names, so that a pass means something, and then
// switches the program to Chinese.
class TestChineseEverywhere : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The test means something only on a system in another language.
        QCOMPARE(QLocale::system().monthName(12), QStringLiteral("December"));
        // Both steps run before any slot builds a widget, so every calendar and dialog below is
        // created under the Chinese locale with the Qt translations already loaded.
        UseChineseLocale();
        QVERIFY2(InstallQtTranslations(), "Qt's Chinese translations are not installed (qt6-translations-l10n)");
    }

    void calendarsShowChineseMonthsAndWeekdays()
    {
        QCalendarWidget calendar;
        // 2026-12-13 is a Sunday in December, so the month button must read 十二月 and, further down,
        // the weekday name must be 星期日.
        calendar.setSelectedDate(QDate(2026, 12, 13));
        calendar.show();
        // The month button and the day view are found by the object names Qt gives them inside
        // QCalendarWidget.
        auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("十二月"));
        auto* view = calendar.findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        QStringList weekdays;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            weekdays << view->model()->index(0, c).data().toString();
        QVERIFY2(englishWords(weekdays).isEmpty(), qPrintable(weekdays.join(' ')));
        // Besides holding no English words, the headers must contain 一, the character of the
        // Chinese Monday names, so empty or numeric headers cannot pass.
        QVERIFY2(weekdays.join(QString()).contains(QStringLiteral("一")), qPrintable(weekdays.join(' ')));
        // QLocale() is the process-wide default locale, so this checks the default itself, not
        // only what the calendar draws.
        QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QStringLiteral("dddd")), QStringLiteral("星期日"));
    }

    void qtFileDialogsSpeakChinese_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("save") << int(QFileDialog::AnyFile);
        QTest::newRow("open") << int(QFileDialog::ExistingFile);
        QTest::newRow("folder") << int(QFileDialog::Directory);
    }
    void qtFileDialogsSpeakChinese()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        // A subfolder with a Chinese name gives the list at least one row, and its kind column is
        // then checked for English too.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("账套备份")));
        QFileDialog dialog(nullptr, QStringLiteral("导出"), dir.path());
        // Only Qt's own dialog has widgets that can be found as children and read; a native dialog
        // would leave nothing to check.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::FileMode(mode));
        // Save uses AnyFile with the save accept mode; open and folder use the open accept mode.
        dialog.setAcceptMode(mode == QFileDialog::AnyFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.show();
        QStringList texts;
        // Only visible labels and buttons count, because the dialog keeps widgets for the other
        // modes hidden inside it.
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            if (l->isVisible())
                texts << l->text();
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            if (b->isVisible())
                texts << b->text() << b->toolTip();
        // The kind the list shows for a folder.
        auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        QVERIFY(list);
        // The file system model fills its rows asynchronously, so the test waits until the
        // folder's row appears before reading it.
        QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
            texts << list->model()->index(r, 2, list->rootIndex()).data().toString();
        for (int c = 0; c < list->model()->columnCount(); ++c)
            texts << list->model()->headerData(c, Qt::Horizontal).toString();
        texts.removeAll(QString());
        QVERIFY2(englishWords(texts).isEmpty(), qPrintable(englishWords(texts).join(" | ")));
    }

    void commandLineUsageIsChinese()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets the same C locale as this process, so the usage text can only be Chinese
        // if the program chooses Chinese itself.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        // The path comes from the LANXU_STAGE environment variable; if the program cannot start,
        // waitForFinished returns false and the test fails there.
        p.start(qEnvironmentVariable("LANXU_STAGE") + QStringLiteral("/lanxu"), {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The full-width colons in 用法： and 选项： are part of the expected text, and the options
        // heading must stand on a line of its own.
        QVERIFY2(out.startsWith(QStringLiteral("用法：")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("\n选项：\n")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("Usage")) && !out.contains(QStringLiteral("Options")), qPrintable(out));
    }
};

int main(int argc, char** argv)
{
    // A system in another language, as on a machine set up in English.
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestChineseEverywhere test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_chinese_everywhere.moc"
