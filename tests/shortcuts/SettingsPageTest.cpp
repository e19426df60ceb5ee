// The shortcut row and the Shortcuts settings page over a shortcut manager
// on the in-process hot-key service.
#include "ShortcutFixture.h"

#include "shortcuts/SettingsShortcutRow.h"
#include "shortcuts/ShortcutsSettingsSection.h"

#include "HotkeyKit/HotkeyRecorder.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsToggle.h"

#include "support/Gallery.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ondral;
using HotkeyKit::Hotkey;
using HotkeyKit::KeyCode;
using HotkeyKit::ModifierSet;
using test::kShiftCmdR;

namespace {

// The cycle-presets default: the page shows it when nothing is stored, and the manager registers
// it.
const Hotkey kOptionCmdP(KeyCode::P, ModifierSet::commandOption);

// The caps a recorder shows.
QStringList caps(const HotkeyKit::HotkeyRecorder& recorder)
{
    // Reads the label of each key cap in order. When there are no caps and the display has an
    // empty-text label, that label's text is returned instead, so an unset recorder reads as its
    // prompt.
    QStringList labels;
    for (HotkeyKit::KeyboardKeyView* view : recorder.keysDisplay()->keyViews())
        labels << view->label();
    if (labels.isEmpty() && recorder.keysDisplay()->emptyText())
        labels << recorder.keysDisplay()->emptyText()->text();
    return labels;
}

// Builds a row bound to the test's own state. The conflict callback records each description and
// keeps the "use anyway" action so a test can call it later. The check callback asks the manager
// about the hotkey under the toggle-recording identifier.
class ShortcutRowTest : public test::ShortcutFixture {
protected:
    void SetUp() override
    {
        ShortcutFixture::SetUp();
        SettingsKitUI::setAnimationsEnabled(false);
    }

    // The row reads and writes state through its binding; defaultText is shown only while the
    // stored text is empty.
    std::unique_ptr<SettingsShortcutRow> makeRow(const QString& defaultText)
    {
        return std::make_unique<SettingsShortcutRow>(
            QStringLiteral("Toggle Recording"), QStringLiteral("Start/stop voice transcription"), state.binding(), defaultText,
            [this](const QString& description, std::function<void()> useAnyway) {
                conflicts << description;
                takeAnyway = std::move(useAnyway);
            },
            [this](const Hotkey& hotkey) { return manager->checkShortcut(hotkey, ShortcutManager::toggleRecordingIdentifier); });
    }

    SettingsKitUI::State<QString> state;
    QStringList conflicts;
    std::function<void()> takeAnyway;
};

// An empty stored text shows the default, and with no default it shows the "Click to set" prompt.
// Stored text that is not a valid shortcut also shows the prompt rather than the default. Valid
// text shows its keys.
TEST_F(ShortcutRowTest, ShowsTheStoredTextOrTheDefault)
{
    const struct {
        const char* stored;
        const char* defaultText;
        QStringList shown;
    } cases[] = {
        {"", "⇧ ⌘ R", {"Shift", "Super", "R"}},
        {"", "", {"Click to set"}},
        {"Cmd+Nothing", "⇧ ⌘ R", {"Click to set"}},  // the default stands in only for an empty text
        {"Option+Cmd+P", "⇧ ⌘ R", {"Alt", "Super", "P"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        state.setValue(QString::fromUtf8(c.stored));
        const auto row = makeRow(QString::fromUtf8(c.defaultText));
        EXPECT_EQ(caps(*row->recorder()), c.shown);
        EXPECT_EQ(state.value(), QString::fromUtf8(c.stored)) << "showing writes nothing";
    }

    // A change made elsewhere shows at once.
    const auto row = makeRow(QStringLiteral("⇧ ⌘ R"));
    // The state changes after the row exists, and the row shows the new keys at once.
    state.setValue(QStringLiteral("Ctrl+Option+T"));
    EXPECT_EQ(caps(*row->recorder()), (QStringList{"Ctrl", "Alt", "T"}));
}

// A recorded hotkey is checked and then stored in its text form; for example Option, Command and P
// is stored as "Option+Cmd+P".
TEST_F(ShortcutRowTest, StoresWhatIsRecordedAfterCheckingIt)
{
    const auto row = makeRow(QStringLiteral("⇧ ⌘ R"));
    row->setHotkey(kOptionCmdP);
    EXPECT_EQ(state.value(), QStringLiteral("Option+Cmd+P"));
    row->setHotkey(kShiftCmdR);
    EXPECT_EQ(state.value(), QStringLiteral("Shift+Cmd+R"));
    EXPECT_TRUE(row->refusalLabel()->isHidden());

    // A combination the library refuses is not stored, and the row says why.
    row->setHotkey(Hotkey(KeyCode::Command, ModifierSet::command));
    EXPECT_EQ(state.value(), QStringLiteral("Shift+Cmd+R"));
    EXPECT_FALSE(row->refusalLabel()->isHidden());
    EXPECT_EQ(row->refusalLabel()->text(),
              QStringLiteral("Super+Super cannot be used: Invalid combination: Cannot use Super as both key and modifier"));
    EXPECT_TRUE(conflicts.isEmpty());

    // A conflicting one is reported, and stored only if taken anyway.
    row->setHotkey(Hotkey(KeyCode::S, ModifierSet::control));
    EXPECT_EQ(state.value(), QStringLiteral("Shift+Cmd+R"));
    EXPECT_TRUE(row->refusalLabel()->isHidden());
    EXPECT_EQ(conflicts, (QStringList{"Ctrl+S is commonly used for saving in most applications."}));
    ASSERT_TRUE(takeAnyway);
    takeAnyway();
    EXPECT_EQ(state.value(), QStringLiteral("Ctrl+S"));
}

// With spacing 16 an eighth is 2 pixels. QRect::bottom() is top + height - 1, so the extra -1
// turns the difference into the gap between the two labels.
TEST_F(ShortcutRowTest, TitleAndDescriptionAreAnEighthOfTheSpacingApart)
{
    QWidget host;
    SettingsKitUI::SettingsTheme theme = SettingsKitUI::SettingsTheme::metallic();
    theme.spacing = 16;
    SettingsKitUI::setSettingsTheme(host, theme);
    auto row = makeRow(QStringLiteral("⇧ ⌘ R"));
    row->setParent(&host);
    host.resize(500, 100);
    row->resize(500, row->sizeHint().height());
    host.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(row->descriptionLabel()->geometry().top() - row->titleLabel()->geometry().bottom() - 1, 2);
}

// ---- the page ----

class ShortcutsPageTest : public test::ShortcutFixture {
protected:
    // The manager registers before the page is built, so the page starts from live registrations.
    // The log lines from that registration are cleared so they do not count as refreshes.
    void SetUp() override
    {
        ShortcutFixture::SetUp();
        SettingsKitUI::setAnimationsEnabled(false);
        manager->registerShortcuts();
        lines.clear();
        page = std::make_unique<ShortcutsSettingsSection>(settings, *manager, notifications,
                                                          [this](const QString& line) { lines << line; });
    }

    // Runs the refreshes the page scheduled, and the work they schedule.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    // Finds the alert button with this exact text, or null when there is none or when it is not a
    // QPushButton.
    QPushButton* alertButton(const QString& text) const
    {
        for (QAbstractButton* button : page->conflictAlert()->buttons()) {
            if (button->text() == text)
                return qobject_cast<QPushButton*>(button);
        }
        return nullptr;
    }

    std::unique_ptr<ShortcutsSettingsSection> page;
};

// With nothing stored, the rows show the defaults, nothing is written to the store, no refresh is
// logged, and the cycle default shown is the one registered.
TEST_F(ShortcutsPageTest, WithNothingStoredTheRowsShowTheDefaults)
{
    EXPECT_EQ(caps(*page->recordRow()->recorder()), (QStringList{"Shift", "Super", "R"}));
    EXPECT_EQ(caps(*page->cyclePresetRow()->recorder()), (QStringList{"Alt", "Super", "P"}));
    EXPECT_FALSE(page->showsPushToTalkRow());
    settle();
    EXPECT_TRUE(lines.isEmpty()) << "showing the page refreshes nothing";
    EXPECT_FALSE(defaults.storedKeys().contains("recordShortcut"));
    EXPECT_FALSE(defaults.storedKeys().contains("cyclePresetShortcut"));
    EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), kOptionCmdP) << "what the row shows works";
}

// Two row changes give two refresh lines. The push-to-talk change at 725 adds none, because the
// setting is not watched while push-to-talk is off.
TEST_F(ShortcutsPageTest, EveryChangedSettingRefreshesOnce)
{
    page->recordRow()->setHotkey(Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
    page->cyclePresetRow()->setHotkey(kOptionCmdP);
    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Space"));  // not watched while push-to-talk is off
    settle();
    EXPECT_EQ(lines.count("✅ Shortcuts refreshed after settings change"), 2);
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
    EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), kOptionCmdP);
    lines.clear();

    // Push-to-talk on: the row comes, and the refresh registers its shortcut.
    page->pushToTalkToggle()->toggleSwitch()->click();
    EXPECT_TRUE(settings.enablePushToTalk());
    EXPECT_TRUE(page->showsPushToTalkRow());
    settle();
    EXPECT_EQ(lines, (QStringList{"✅ Registered recording toggle: Ctrl+Alt+T", "✅ Registered push-to-talk: Ctrl+Space (hold)",
                                  "✅ Registered cycle presets: Alt+Super+P", "✅ Keyboard shortcuts registered successfully",
                                  "✅ Shortcuts refreshed after settings change"}));
    lines.clear();
    settings.setPushToTalkShortcut(QStringLiteral("Ctrl+Option+Space"));
    settle();
    EXPECT_EQ(lines.count("✅ Shortcuts refreshed after settings change"), 1) << "watched while the row is shown";

    // Off: the row goes, and the refresh leaves push-to-talk out.
    page->pushToTalkToggle()->toggleSwitch()->click();
    EXPECT_FALSE(page->showsPushToTalkRow());
    settle();
    EXPECT_FALSE(registered(ShortcutManager::pushToTalkIdentifier));
}

TEST_F(ShortcutsPageTest, TheRowsShowWhatIsRegisteredAndWhy)
{
    // Another program holds the stored toggle and push-to-talk's default.
    service.refusals[{KeyCode::D, platform::HotKeyService::Control | platform::HotKeyService::Option}] =
        platform::HotKeyService::kCombinationTaken;
    service.refusals[{KeyCode::Space, platform::HotKeyService::Command}] = platform::HotKeyService::kCombinationTaken;
    settings.setRecordShortcut(QStringLiteral("Ctrl+Option+D"));
    settings.setEnablePushToTalk(true);
    settle();

    // The toggle falls back to its default, which does register. The row shows that default, and
    // its problem text names both the refused combination and the fallback.
    EXPECT_EQ(caps(*page->recordRow()->recorder()), (QStringList{"Shift", "Super", "R"})) << "the fallback that works";
    EXPECT_FALSE(page->recordRow()->problemLabel()->isHidden());
    EXPECT_EQ(page->recordRow()->problemLabel()->text(), QStringLiteral("Ctrl+Alt+D does not work: Another program already "
                                                                        "uses this combination. Shift+Super+R works instead."));
    // Push-to-talk shows its refused default and states the problem without naming any fallback.
    EXPECT_EQ(caps(*page->pushToTalkRow()->recorder()), (QStringList{"Super", "Space"}));
    EXPECT_EQ(page->pushToTalkRow()->problemLabel()->text(),
              QStringLiteral("Super+Space does not work: Another program already uses this combination."));
    EXPECT_TRUE(page->cyclePresetRow()->problemLabel()->isHidden());
    EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), kOptionCmdP);
    // One notification per refused shortcut, and none of them asks for a restart.
    EXPECT_EQ(posted.size(), 2) << "one notification per refused shortcut: " << posted.join('\n').toStdString();
    EXPECT_TRUE(posted.filter("Please restart").isEmpty());

    // A new combination for the toggle: shown as stored until it is registered, then without a problem.
    page->recordRow()->setHotkey(Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
    EXPECT_EQ(caps(*page->recordRow()->recorder()), (QStringList{"Ctrl", "Alt", "T"}));
    EXPECT_TRUE(page->recordRow()->problemLabel()->isHidden());
    settle();
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
    EXPECT_TRUE(page->recordRow()->problemLabel()->isHidden());
    EXPECT_EQ(posted.size(), 2) << "push-to-talk's unchanged problem is not told again";
}

TEST_F(ShortcutsPageTest, WithoutGlobalShortcutsEveryRowSaysItDoesNotWorkAndWhy)
{
    // With accessibility untrusted and rechecked, every row, including push-to-talk once enabled,
    // says its combination does not work and gives the XTEST reason.
    accessibility.trusted = false;
    manager->checkAccessibilityPermissions();
    settings.setEnablePushToTalk(true);
    for (SettingsShortcutRow* row : {page->recordRow(), page->cyclePresetRow(), page->pushToTalkRow()}) {
        SCOPED_TRACE(row->titleLabel()->text().toStdString());
        EXPECT_FALSE(row->problemLabel()->isHidden());
        EXPECT_TRUE(row->problemLabel()->text().endsWith(" does not work: this X11 display has no XTEST extension."))
            << row->problemLabel()->text().toStdString();
    }
    EXPECT_EQ(page->recordRow()->problemLabel()->text(),
              QStringLiteral("Shift+Super+R does not work: this X11 display has no XTEST extension."));

    // A change cannot be registered: the row says why, and no notice asks for a restart that would not help.
    settle();
    lines.clear();
    // The refresh fails, is logged, and posts nothing. The row now names the new combination in
    // its problem, and the old registration stays in place.
    page->recordRow()->setHotkey(Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
    settle();
    EXPECT_EQ(lines, (QStringList{"❌ Failed to refresh shortcuts: Global shortcuts need an X11 display with XTEST"}));
    EXPECT_TRUE(posted.isEmpty()) << posted.join('\n').toStdString();
    EXPECT_EQ(page->recordRow()->problemLabel()->text(),
              QStringLiteral("Ctrl+Alt+T does not work: this X11 display has no XTEST extension."));
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), kShiftCmdR) << "nothing is removed";
}

// A conflicting combination opens an alert and stores nothing until it is answered. The stored
// text and the live registration both stay Ctrl+Option+D, and no refresh runs while the alert is
// open.
TEST_F(ShortcutsPageTest, TheConflictAlertAsksBeforeAnythingIsStoredOrGrabbed)
{
    settings.setRecordShortcut(QStringLiteral("Ctrl+Option+D"));
    settle();
    lines.clear();

    // Recorded in the row: the alert asks, and nothing is stored or grabbed meanwhile.
    HotkeyKit::HotkeyRecorder* recorder = page->recordRow()->recorder();
    // Drives the recorder model directly: start recording, then a key-down of S with Control held.
    recorder->model().start();
    recorder->model().handleKeyEvent({HotkeyKit::RecorderKeyEvent::Type::KeyDown, KeyCode::S,
                                      HotkeyKit::EventModifierFlags{HotkeyKit::EventModifierFlags::control}});
    ASSERT_TRUE(page->showingConflictAlert());
    EXPECT_EQ(page->conflictedShortcut(), QStringLiteral("record"));
    EXPECT_EQ(page->conflictAlert()->windowTitle(), QStringLiteral("Keyboard Shortcut Conflict"));
    EXPECT_EQ(page->conflictAlert()->informativeText(),
              QStringLiteral("Ctrl+S is commonly used for saving in most applications."));
    settle();
    EXPECT_EQ(settings.recordShortcut(), QStringLiteral("Ctrl+Option+D"));
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), Hotkey(KeyCode::D, ModifierSet::control | ModifierSet::option));
    EXPECT_TRUE(lines.isEmpty()) << "no refresh while it asks";

    // Enter cancels: the shortcut stays as it was.
    EXPECT_EQ(page->conflictAlert()->defaultButton(), alertButton("Cancel"));
    EXPECT_EQ(page->conflictAlert()->escapeButton(), static_cast<QAbstractButton*>(alertButton("Cancel")));
    QTest::keyClick(page->conflictAlert(), Qt::Key_Return);
    EXPECT_FALSE(page->showingConflictAlert());
    settle();
    EXPECT_EQ(settings.recordShortcut(), QStringLiteral("Ctrl+Option+D"));
    EXPECT_TRUE(lines.isEmpty());

    // "Use Anyway" stores it, and then it is registered; the alert told the conflict, no notice repeats it.
    page->cyclePresetRow()->setHotkey(Hotkey(KeyCode::P, ModifierSet::control));
    EXPECT_EQ(page->conflictedShortcut(), QStringLiteral("cyclePreset"));
    alertButton("Use Anyway")->click();
    EXPECT_FALSE(page->showingConflictAlert());
    EXPECT_EQ(settings.cyclePresetShortcut(), QStringLiteral("Ctrl+P"));
    // Two settles: storing schedules a refresh, and the refresh's own posted work must also run
    // before the registration is checked.
    settle();
    settle();
    EXPECT_EQ(registered(ShortcutManager::cyclePresetsIdentifier), Hotkey(KeyCode::P, ModifierSet::control));
    // The alert already told the user about the conflict, so no notice repeats it.
    EXPECT_FALSE(posted.join('\n').contains(QStringLiteral("may conflict"))) << posted.join('\n').toStdString();
}

// Ctrl+V is refused inside the recorder. Recording goes on, no alert opens, nothing is stored and
// no refresh runs. The recording is cancelled at the end so the recorder does not stay in
// recording mode.
TEST_F(ShortcutsPageTest, ThePasteKeysAreRefusedInTheRecorder)
{
    using HotkeyKit::EventModifierFlags;
    SettingsShortcutRow& row = *page->cyclePresetRow();
    HotkeyKit::HotkeyRecorder* recorder = row.recorder();
    recorder->model().start();
    recorder->model().handleKeyEvent({HotkeyKit::RecorderKeyEvent::Type::KeyDown, KeyCode::V,
                                      EventModifierFlags{EventModifierFlags::control}});
    EXPECT_TRUE(recorder->model().isRecording()) << "another combination can be pressed at once";
    EXPECT_FALSE(row.refusalLabel()->isHidden());
    EXPECT_EQ(row.refusalLabel()->text(), QStringLiteral("Ctrl+V is a paste key, and Ondral pastes with it"));
    EXPECT_FALSE(page->showingConflictAlert());
    settle();
    EXPECT_FALSE(defaults.storedKeys().contains("cyclePresetShortcut"));
    EXPECT_TRUE(lines.isEmpty()) << "nothing changed, nothing to refresh";
    recorder->model().cancelRecording();
}

// The recorder's size and the row's minimum width are taken while recording, so the refusal
// sentence can be shown not to grow either.
TEST_F(ShortcutsPageTest, AKeyRefusedWhileRecordingIsSaidUnderTheRowWhichKeepsItsWidth)
{
    SettingsShortcutRow& row = *page->cyclePresetRow();
    HotkeyKit::HotkeyRecorderModel& recording = row.recorder()->model();
    recording.start();
    const QSize recorderSize = row.recorder()->sizeHint();
    const int rowWidth = row.minimumSizeHint().width();
    // R with no modifier is refused. The refusal is shown in a word-wrapped label under the row
    // instead of in the box.
    recording.handleKeyEvent({HotkeyKit::RecorderKeyEvent::Type::KeyDown, KeyCode::R, {}});
    EXPECT_FALSE(row.refusalLabel()->isHidden());
    EXPECT_EQ(row.refusalLabel()->text(), QStringLiteral("R alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it"));
    EXPECT_TRUE(row.refusalLabel()->wordWrap());
    EXPECT_EQ(row.recorder()->sizeHint(), recorderSize) << "the box keeps its prompt";
    EXPECT_LE(row.minimumSizeHint().width(), rowWidth) << "the sentence would push the row past the page";

    // Escape ends the recording, and the sentence goes with it.
    recording.cancelRecording();
    EXPECT_TRUE(row.refusalLabel()->isHidden());
}

// The recorder boxes share left and right edges whether the cycle shortcut is empty or shows four
// modifiers and a key, with the push-to-talk row shown too.
TEST_F(ShortcutsPageTest, TheShortcutBoxesLineUpWhateverKeysTheyShow)
{
    settings.setEnablePushToTalk(true);
    page->resize(560, 600);
    page->show();
    const auto box = [&](SettingsShortcutRow* row) {
        // A recorder's rectangle in page coordinates, so boxes in different rows can be compared.
        return QRect(row->recorder()->mapTo(page.get(), QPoint(0, 0)), row->recorder()->size());
    };
    for (const char* cycle : {"", "Ctrl+Option+Shift+Cmd+P"}) {
        SCOPED_TRACE(cycle);
        settings.setCyclePresetShortcut(QString::fromUtf8(cycle));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();  // nested layouts settle through posted requests
        const QRect record = box(page->recordRow());
        for (SettingsShortcutRow* row : {page->cyclePresetRow(), page->pushToTalkRow()}) {
            EXPECT_EQ(box(row).left(), record.left()) << row->titleLabel()->text().toStdString();
            EXPECT_EQ(box(row).right(), record.right()) << row->titleLabel()->text().toStdString();
        }
    }
}

// The page is destroyed right after the change, and the settle still registers the new toggle. The
// registration does not depend on the page outliving the change.
TEST_F(ShortcutsPageTest, AChangeIsRegisteredEvenWhenThePageClosesAtOnce)
{
    page->recordRow()->setHotkey(Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
    page.reset();
    settle();
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
}

// Renders the page in several states for the gallery on a dark host. Each render must produce an
// image.
TEST_F(ShortcutsPageTest, Gallery)
{
    QWidget host;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(28, 29, 33));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(44, 45, 49));
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(24, 24, 24, 24);
    page->setParent(&host);
    layout->addWidget(page.get());
    host.show();  // a shown window keeps its layouts up to date as the page changes
    const auto render = [&](const QString& state) {
        // Laid out in plenty of room, then cut below the last group.
        host.resize(560, 2000);
        QCoreApplication::processEvents();  // nested layouts settle through posted requests
        // Item 1 of the page's layout is taken as the last group. The host is cut 24 pixels below
        // it, the same as the layout's margins.
        const QRect lastGroup = page->layout()->itemAt(1)->geometry();
        host.resize(560, page->geometry().top() + lastGroup.bottom() + 24);
        EXPECT_FALSE(ondral::test::renderForGallery(host, QStringLiteral("shortcuts-page-%1").arg(state)).isNull());
    };
    render(QStringLiteral("defaults"));

    // Push-to-talk's default held by another program, and a recorded combination refused.
    service.refusals[{KeyCode::Space, platform::HotKeyService::Command}] = platform::HotKeyService::kCombinationTaken;
    settings.setEnablePushToTalk(true);
    settle();
    page->cyclePresetRow()->setHotkey(kShiftCmdR);
    page->recordRow()->recorder()->model().start();
    // A flags-changed event with Command and Option held leaves recording in progress, so the
    // render shows held modifiers and no key yet.
    page->recordRow()->recorder()->model().handleKeyEvent(
        {HotkeyKit::RecorderKeyEvent::Type::FlagsChanged, KeyCode::Command,
         HotkeyKit::EventModifierFlags{HotkeyKit::EventModifierFlags::command | HotkeyKit::EventModifierFlags::option}});
    render(QStringLiteral("recording"));
    page->recordRow()->recorder()->model().cancelRecording();

    // A paste key pressed: the recorder says why it is not taken.
    using HotkeyKit::EventModifierFlags;
    page->recordRow()->recorder()->model().start();
    page->recordRow()->recorder()->model().handleKeyEvent(
        {HotkeyKit::RecorderKeyEvent::Type::KeyDown, KeyCode::V, EventModifierFlags{EventModifierFlags::control}});
    render(QStringLiteral("paste-refused"));
    page->recordRow()->recorder()->model().cancelRecording();

    // A combination common applications use: the alert, Cancel its default.
    page->recordRow()->setHotkey(Hotkey(KeyCode::S, ModifierSet::control));
    EXPECT_TRUE(page->showingConflictAlert());
    // The alert is rendered and rejected only when it actually opened, so a missing alert fails
    // the expectation above without dereferencing anything.
    if (page->showingConflictAlert()) {
        EXPECT_FALSE(ondral::test::renderForGallery(*page->conflictAlert(), QStringLiteral("shortcuts-conflict-alert")).isNull());
        page->conflictAlert()->reject();
    }

    // Without global shortcuts: every row says it does not work, and why.
    accessibility.trusted = false;
    manager->checkAccessibilityPermissions();
    render(QStringLiteral("no-xtest"));
    // The host lives on the stack and deletes its children when it is destroyed. Unparenting the
    // page first leaves it to the unique_ptr, so it is not deleted twice.
    page->setParent(nullptr);
}

}  // namespace
