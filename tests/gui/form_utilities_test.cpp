/*
 * Tests the window-placement helpers, list selection, Enter-as-Tab, number-field checking and
 * printer-font choice against the real primary screen and a temporary ini file from the CoreTest
 * fixture. SaveFormPlace writes keys named after the window title ("<title> top", "left",
 * "height", "width") into a section, and LoadFormPlace reads them back and moves the window onto
 * the screen. Failures show as boxes collected in prompts, so the tests count and read them. Every
 * centring and clamping expectation is measured against the primary screen's available geometry,
 * so panels and taskbars do not change the outcome.
 */
#include "gui/form_utilities.h"
#include "gui/number_fields.h"

#include "core/ini_file.h"
#include "core/language_db.h"
#include "tests/support/core_test.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace sarvo {
namespace {

// The primary screen minus its panels; the centring and placement tests compare against this
// rather than the full screen rect.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(FormUtilitiesCenter, TopLevelWindowOnItsScreen)
{
    QWidget window;
    window.resize(300, 200);
    window.move(available().topLeft() + QPoint(7, 9));
    CenterForm(window);
    const QRect frame = window.frameGeometry();
    // A one-pixel tolerance allows for integer halving when the frame and the area differ in size
    // by an odd number.
    EXPECT_LE(std::abs(frame.center().x() - available().center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - available().center().y()), 1);

    // A control centres the window it lies in.
    QLineEdit* edit = new QLineEdit(&window);
    window.move(available().topLeft());
    // Given a control, CenterForm moves the top-level window that holds it, so the window's frame
    // is what gets checked.
    CenterForm(*edit);
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - available().center().x()), 1);
}

TEST(FormUtilitiesCenter, TopLevelWindowOnAnotherStaysOnTheScreen)
{
    QWidget owner;
    owner.setGeometry(QRect(available().topLeft() + QPoint(250, 200), QSize(300, 240)));
    QWidget window;
    window.resize(200, 100);
    CenterForm(window, owner);
    // The Manhattan length allows one pixel of rounding on either axis, or split across both.
    EXPECT_LE((window.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 1);

    // An owner in the corner: centred on it the window would stick out of the screen.
    owner.setGeometry(QRect(available().topLeft(), QSize(100, 80)));
    // A 200x100 window centred on a 100x80 owner at the corner would start 50 px left and 10 px
    // above the area, so it is pulled back to the area's top-left.
    CenterForm(window, owner);
    EXPECT_EQ(window.pos(), available().topLeft());
}

TEST(FormUtilitiesCenter, MdiChildInTheClientArea)
{
    QMdiArea area;
    area.resize(640, 480);
    area.show();
    auto* child = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(child);
    sub->resize(200, 100);
    sub->move(5, 5);
    CenterForm(*child);
    const QSize client = area.viewport()->size();
    // The sub-window is centred in the viewport with integer halving of the leftover space on each
    // axis.
    EXPECT_EQ(sub->pos(), QPoint((client.width() - 200) / 2, (client.height() - 100) / 2));

    sub->resize(client.width() + 100, 50);
    // Wider than the client area, the sub-window is pinned at x 0 while y is still centred.
    CenterForm(*sub);
    EXPECT_EQ(sub->pos(), QPoint(0, (client.height() - 50) / 2));
}

TEST(FormUtilitiesClamp, APlaceIsMovedAndShrunkOntoTheArea)
{
    const QRect screen(0, 0, 1600, 1000);
    // Already inside: unchanged, also touching the edges.
    EXPECT_EQ(ClampToArea(QRect(100, 50, 300, 200), screen), QRect(100, 50, 300, 200));
    EXPECT_EQ(ClampToArea(screen, screen), screen);
    // Reaching past each side: moved back inside, size kept.
    EXPECT_EQ(ClampToArea(QRect(1500, 900, 300, 200), screen), QRect(1300, 800, 300, 200));
    EXPECT_EQ(ClampToArea(QRect(-50, -20, 300, 200), screen), QRect(0, 0, 300, 200));
    // Wholly off (old places in twips).
    EXPECT_EQ(ClampToArea(QRect(-30000, 30000, 400, 300), screen), QRect(0, 700, 400, 300));
    // Larger than the area: shrunk to it.
    EXPECT_EQ(ClampToArea(QRect(-10, 10, 2000, 1200), screen), screen);
    // The 1400 height is cut to the area's 1000, which forces y to 0, while x and width stay as
    // they were.
    EXPECT_EQ(ClampToArea(QRect(200, 100, 500, 1400), screen), QRect(200, 0, 500, 1000));

    // An area that does not start at the origin: a second screen, a panel at the top.
    const QRect second(1600, 30, 1280, 994);
    // Sides below the area's own origin clamp to that origin (1600, 30), not to 0.
    EXPECT_EQ(ClampToArea(QRect(100, 0, 500, 400), second), QRect(1600, 30, 500, 400));
    // The right edge is 1600+1280 = 2880, so x = 2880-500 = 2380; the bottom is 30+994 = 1024, so
    // y = 1024-400 = 624.
    EXPECT_EQ(ClampToArea(QRect(2800, 900, 500, 400), second), QRect(2380, 624, 500, 400));
}

class FormUtilitiesPlace : public test::CoreTest {
protected:
    QString section = QStringLiteral("Places");
    QString stored(const QString& key) const
    {
        // The section is a member so the translation test can switch it to the translated name
        // before reading.
        return IniFile(iniFile).get(section, key, QStringLiteral("<none>"));
    }
    void store(const QString& key, const QString& value) const
    {
        ASSERT_TRUE(IniFile(iniFile).set(section, key, value));
    }
};

TEST_F(FormUtilitiesPlace, SavedPlaceIsRestored)
{
    const QPoint origin = available().topLeft();
    QWidget saved;
    saved.setWindowTitle("Results");
    saved.setGeometry(QRect(origin + QPoint(40, 30), QSize(320, 240)));
    // Keys are the window title plus " top", " width" and so on, holding the plain pixel numbers.
    SaveFormPlace(saved, iniFile);
    EXPECT_EQ(stored("Results top"), QString::number(saved.y()));
    EXPECT_EQ(stored("Results width"), QString::number(saved.width()));

    QWidget restored;
    restored.setWindowTitle("Results");
    restored.resize(100, 100);
    LoadFormPlace(restored, iniFile);
    EXPECT_EQ(restored.pos(), saved.pos());
    EXPECT_EQ(restored.size(), saved.size());

    QWidget other;
    other.setWindowTitle("Graph");
    other.resize(150, 120);
    // No keys stored under "Graph": position and size are left as they were.
    LoadFormPlace(other, iniFile);
    EXPECT_EQ(other.pos(), QPoint(0, 0));
    EXPECT_EQ(other.size(), QSize(150, 120));
}

TEST_F(FormUtilitiesPlace, MinimisedOrMaximisedWindowsAreNotStored)
{
    QWidget window;
    window.setWindowTitle("Trend");
    window.setWindowState(Qt::WindowMaximized);
    // Neither the maximised nor the minimised state writes any key, so both lookups below find
    // nothing.
    SaveFormPlace(window, iniFile);
    window.setWindowState(Qt::WindowMinimized);
    SaveFormPlace(window, iniFile);
    EXPECT_EQ(stored("Trend top"), "<none>");
    EXPECT_EQ(stored("Trend height"), "<none>");
}

TEST_F(FormUtilitiesPlace, BadValueIsReportedAndStopsLoading)
{
    const QPoint origin = available().topLeft();
    store("Config top", QString::number(origin.y() + 20));
    store("Config left", "12.5x");
    store("Config height", "300");
    QWidget window;
    window.setWindowTitle("Config");
    window.setGeometry(QRect(origin + QPoint(1, 2), QSize(200, 100)));
    // Top is applied before the bad left ends loading, so y moves to origin+20 while x and the
    // stored height 300 are not applied.
    LoadFormPlace(window, iniFile);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("13:"));
    EXPECT_TRUE(prompts.messages[0].text.contains("Reading the position of form"));
    EXPECT_EQ(window.pos(), origin + QPoint(1, 20));
    EXPECT_EQ(window.size(), QSize(200, 100));

    prompts.messages.clear();
    store("Config left", "10");
    store("Config height", "40000");
    // With left valid, x becomes 10; the height of 40000 is reported instead of applied, so the
    // height stays 100.
    LoadFormPlace(window, iniFile);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("6:"));
    EXPECT_EQ(window.x(), 10);
    EXPECT_EQ(window.height(), 100);
}

TEST_F(FormUtilitiesPlace, PlaceOffEveryScreenComesBack)
{
    // Old files stored twips: far beyond any screen.
    store("Old top", "30000");
    store("Old left", "-30000");
    store("Old height", "6000");
    store("Old width", "9000");
    QWidget window;
    window.setWindowTitle("Old");
    LoadFormPlace(window, iniFile);
    // Clamped like ClampToArea: pushed to the area's top-left and, if larger than the area, shrunk
    // to fit.
    EXPECT_EQ(window.pos(), available().topLeft());
    EXPECT_LE(window.width(), available().width());
    EXPECT_LE(window.height(), available().height());
}

TEST_F(FormUtilitiesPlace, PlaceReachingPastTheScreenIsMovedOntoItAndAnUnstoredOneIsNotThere)
{
    QWidget window;
    window.setWindowTitle("Trend");
    // A stored top key alone is enough for HasStoredPlace to report a place.
    EXPECT_FALSE(HasStoredPlace(window, iniFile));
    store("Trend top", QString::number(available().top() + 10));
    EXPECT_TRUE(HasStoredPlace(window, iniFile));
    // Left at right-100 with width 400 would reach past the edge, so the window is moved left
    // until its frame's right edge meets the area's, keeping y and size.
    store("Trend left", QString::number(available().right() - 100));
    store("Trend height", "300");
    store("Trend width", "400");
    LoadFormPlace(window, iniFile);
    EXPECT_TRUE(available().contains(window.frameGeometry()));
    EXPECT_EQ(window.frameGeometry().right(), available().right());
    EXPECT_EQ(window.y(), available().top() + 10);
    EXPECT_EQ(window.size(), QSize(400, 300));
}

TEST_F(FormUtilitiesPlace, SectionIsTranslatedAndWriteFailureReported)
{
    openFixtureLanguageDb();
    QSqlQuery insert(QSqlDatabase::database(languageDb().connectionName()));
    // Adds a German row for 'Places' under the Message form; after switching the language, places
    // are saved under the translated section name.
    ASSERT_TRUE(insert.prepare("INSERT INTO Languages (Form, English, German) VALUES ('Message', 'Places', ?)"));
    insert.addBindValue(QString::fromUtf8("Plätze"));
    ASSERT_TRUE(insert.exec());
    SetTextLanguage("German");
    section = QString::fromUtf8("Plätze");
    QWidget window;
    window.setWindowTitle("Results");
    window.setGeometry(QRect(available().topLeft() + QPoint(3, 4), QSize(210, 110)));
    SaveFormPlace(window, iniFile);
    EXPECT_EQ(stored("Results height"), "110");

    // A path inside a folder that does not exist makes the write fail, which gives exactly one
    // box.
    iniFile = path("missing folder/Sarvotex.ini");
    SaveFormPlace(window, iniFile);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("Writing the position of form"));
}

TEST_F(FormUtilitiesPlace, MdiChildPlaceIsItsSubWindow)
{
    QMdiArea area;
    area.resize(640, 480);
    area.show();
    auto* child = new QWidget;
    child->setWindowTitle("Case");
    QMdiSubWindow* sub = area.addSubWindow(child);
    sub->setGeometry(30, 20, 250, 150);
    // For an MDI child, the stored place is its sub-window's geometry inside the area, not the
    // child widget's.
    SaveFormPlace(*child, iniFile);
    EXPECT_EQ(stored("Case left"), "30");

    sub->setGeometry(0, 0, 100, 100);
    LoadFormPlace(*child, iniFile);
    EXPECT_EQ(sub->geometry(), QRect(30, 20, 250, 150));

    store("Case top", "5000");
    // A top of 5000 lies far beyond the 640x480 area; the test expects the sub-window back at the
    // area's origin.
    LoadFormPlace(*child, iniFile);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
}

TEST(FormUtilitiesList, SelectsFirstEqualEntry)
{
    QComboBox combo;
    combo.addItems({"mm", "inch", "Inch", "inch"});
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    for (const char* text : {"inch", "INCH", "in"})
        ListSelectText(combo, text);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(changes, 1);

    QListWidget list;
    list.addItems({"X", "Y", "Z"});
    int rowChanges = 0;
    QObject::connect(&list, &QListWidget::currentRowChanged, [&] { ++rowChanges; });
    ListSelectText(list, "Z");
    // Reselecting the same row with "Z" or "z" fires no further row-change signal.
    ListSelectText(list, "z");
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(rowChanges, 1);
}

TEST(FormUtilitiesKeys, EnterMovesToTheNextControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit* edits[3];
    for (auto*& e : edits)
        layout->addWidget(e = new QLineEdit);
    window.show();
    QApplication::setActiveWindow(&window);
    edits[0]->setFocus();
    ASSERT_EQ(window.focusWidget(), edits[0]);

    // Each form of Enter moves on and is swallowed; focus wraps round at the end.
    for (int enter : {int(Qt::Key_Return), int(Qt::Key_Enter), 13}) {
        int key = enter;
        EnterAsTab(key, window);
        EXPECT_EQ(key, 0);
    }
    EXPECT_EQ(window.focusWidget(), edits[0]);
    int key = Qt::Key_Return;
    EnterAsTab(key, window);
    EXPECT_EQ(window.focusWidget(), edits[1]);

    // Tab and Escape, both as Qt keys and as raw codes 9 and 27, pass through unchanged and leave
    // focus alone.
    for (int other : {int(Qt::Key_Tab), int(Qt::Key_A), 9, 27}) {
        key = other;
        EnterAsTab(key, window);
        EXPECT_EQ(key, other);
        EXPECT_EQ(window.focusWidget(), edits[1]);
    }
}

// A number field left with a text that is no number, or no value of its kind, says so naming the
// field and shows again the last value, whether the program put it there or the user typed it; a
// value of its kind is taken.
TEST_F(FormUtilitiesPlace, ANumberFieldRefusesTextThatIsNoNumberAndShowsTheLastNumber)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QStringLiteral("20.0"));
    layout->addWidget(field);
    layout->addWidget(new QLineEdit);
    WatchNumberField(*field, QStringLiteral("Gauge Temperature"), ValueKind::Temperature);
    // Connected to editingFinished, NumberKept records each accepted text as the value to restore
    // after the next refusal.
    QObject::connect(field, &QLineEdit::editingFinished, field, [field] { NumberKept(*field); });
    window.show();
    QApplication::setActiveWindow(&window);
    field->setText(QStringLiteral("21.5"));
    // Each pair is typed text and expected result: "abc" falls back to the program's 21.5, "22,5"
    // is taken, and the later refusals fall back to that typed "22,5".
    for (const auto& [typed, shown] : {std::pair{"abc", "21.5"}, {"22,5", "22,5"}, {"1.5.2", "22,5"}, {"-300", "22,5"}}) {
        prompts.messages.clear();
        test::TypeInto(*field, QString::fromLatin1(typed));
        EXPECT_EQ(field->text(), shown) << typed;
        // An accepted text raises no box, so the prompt and focus checks apply only to refused
        // ones.
        if (field->text() == QLatin1String(typed))
            continue;
        ASSERT_EQ(prompts.messages.size(), 1u) << typed;
        EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Invalid Value. Gauge Temperature = %1").arg(typed));
        // After a refusal, focus stays in the field so the value can be corrected.
        EXPECT_EQ(window.focusWidget(), field);
    }
}

TEST(FormUtilitiesFont, ArialOrItsStandIn)
{
    QFont font(QStringLiteral("DejaVu Serif"), 11);
    font.setBold(true);
    // SetPrinterFont keeps the point size and bold, and changes only the family, depending on
    // which fonts are installed.
    SetPrinterFont(font);
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_TRUE(font.bold());
    const QStringList families = QFontDatabase::families();
    if (std::any_of(families.begin(), families.end(), [](const QString& f) { return f.contains("Arial"); }))
        EXPECT_TRUE(font.family().contains("Arial"));
    else if (families.contains("Liberation Sans")) // fonts-liberation, installed with the program
        EXPECT_EQ(font.family(), "Liberation Sans");
    else
        EXPECT_EQ(font.family(), "DejaVu Serif");
}

} // namespace
} // namespace sarvo
