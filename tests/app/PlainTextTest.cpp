// Text from outside (a server's reply, a preset's name, a transcription)
// shows as written wherever the application shows it: never as markup.
#include "app/MenuController.h"
#include "app/TrayView.h"
#include "presets/PresetViewSupport.h"
#include "vocabulary/VocabularySettingsSection.h"

#include "app/AppFixture.h"
#include "platform/fake/FakePasteboard.h"
#include "support/DarkHost.h"
#include "support/EventLoop.h"
#include "vocabulary/EditorFixture.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

const QString kMarkup = QStringLiteral("<h1>Bad gateway</h1><img src=x><b>BOLD</b>");

// What a label or a tool tip shows of `text`: Qt reads it as rich text when
// told to, or, left to guess, when it looks like markup.
QString shown(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The texts the labels within `root` show that came from `kMarkup`.
QStringList shownLabels(const QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("BOLD")))
            texts << shown(label->text(), label->textFormat());
    }
    return texts;
}

// The tool tips of the actions of `menu` and its submenus that came from `kMarkup`.
QStringList shownToolTips(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->toolTip().contains(QStringLiteral("BOLD")))
            texts << shown(action->toolTip(), Qt::AutoText);
        if (action->menu())
            texts << shownToolTips(*action->menu());
    }
    return texts;
}

class PlainTextTest : public test::ShellFixture {
protected:
    test::VocabularyEditorFixture vocabulary;
};

TEST_F(PlainTextTest, TextFromOutsideShowsAsWrittenWhereverItShows)
{
    CustomPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = kMarkup;
    preset.icon = QStringLiteral("doc.text");
    preset.instructions = QStringLiteral("Rewrite it");
    preset.createdAt = QDateTime::currentDateTimeUtc();
    services.presets.addCustomPreset(preset);

    platform::fake::FakePasteboard pasteboard;
    MenuController controller(model, shell, {pasteboard, application, services.notifications, userNotifications}, true);

    const struct Place {
        const char* name;
        std::function<QStringList()> shownTexts;
    } places[] = {
        {"the vocabulary page's sync failure",
         [&] {
             vocabulary.stub.enqueue(test::StubResponse::reply(502, kMarkup.toUtf8(), "text/html"), 3);
             auto* page = new VocabularySettingsSection(vocabulary.settings, vocabulary.scheduler, vocabulary.clock,
                                                        vocabulary.environment());
             test::DarkHost host(page);
             page->model().syncToCloud();
             EXPECT_TRUE(test::waitUntil([&] { return !page->model().isSyncing(); }));
             return shownLabels(host);
         }},
        {"the preset delete confirmation",
         [&] {
             QPointer<QMessageBox> box = askToDeletePreset(nullptr, kMarkup, [] {});
             const QStringList texts = shownLabels(*box);
             delete box;
             return texts;
         }},
        {"the tray menu's tool tips",
         [&] {
             TrayView tray(controller, {services.scheduler, userNotifications, [] { return false; }}, "hint");
             return shownToolTips(tray.menu());
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const QStringList texts = place.shownTexts();
        ASSERT_FALSE(texts.isEmpty()) << "the text is not shown there";
        for (const QString& text : texts)
            EXPECT_TRUE(text.contains(kMarkup)) << text.toStdString();
    }
}

}  // namespace
