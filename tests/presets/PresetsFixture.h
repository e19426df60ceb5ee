#pragma once

#include "SettingsKitUI/Motion.h"
#include "dictation/PresetManager.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "support/DarkHost.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

namespace ondral::test {

// A preset manager over defaults in memory, with a manual clock and
// scheduler; animations are off so views show their end state at once.
class PresetsTest : public ::testing::Test {
protected:
    PresetsTest() { SettingsKitUI::setAnimationsEnabled(false); }
    ~PresetsTest() override
    {
        // Dialogs a test left open (window-modal ones have no owner to close them).
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->close();
        }
        SettingsKitUI::setAnimationsEnabled(true);
    }

    static CustomPreset preset(const QString& name, const QString& description = {})
    {
        CustomPreset p;
        p.id = QUuid::createUuid();
        p.name = name;
        p.icon = QStringLiteral("doc.text");
        if (!description.isEmpty())
            p.description = description;
        p.instructions = QStringLiteral("Rewrite it as ") + name;
        p.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        return p;
    }

    // Adds `count` presets named "Preset 1", "Preset 2", ...
    void addPresets(int count)
    {
        for (int i = 1; i <= count; ++i)
            manager.addCustomPreset(preset(QStringLiteral("Preset %1").arg(manager.customPresets().size() + 1)));
    }

    QStringList names() const
    {
        QStringList out;
        for (const CustomPreset& p : manager.customPresets())
            out << p.name;
        return out;
    }

    // A double click as the desktop delivers it: press, release, then a
    // second press that arrives as a double click, and its release.
    static void doubleClick(QWidget* widget)
    {
        QWindow* window = widget->window()->windowHandle();
        const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    }

    // The message box a delete asked, if one is open.
    static QMessageBox* openConfirmation()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    platform::InMemoryUserDefaults defaults;
    platform::NotificationCenter notifications;
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    PresetManager manager{defaults, notifications, clock};
};

}  // namespace ondral::test
