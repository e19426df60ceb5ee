/*
 * ShortcutRecording counts sessions. Each begin returns a handle, and recording stays active while
 * any handle lives. activeChanged fires only on transitions, so two overlapping sessions produce
 * exactly two signals: true, then false.
 */
#include "platform/ShortcutRecording.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using ondral::platform::ShortcutRecording;

TEST(ShortcutRecordingTest, RecordingLastsUntilTheLastSessionEnds)
{
    ShortcutRecording recording;
    QSignalSpy changes(&recording, &ShortcutRecording::activeChanged);
    auto first = recording.begin();
    auto second = recording.begin();
    EXPECT_TRUE(recording.isActive());
    first.reset();
    EXPECT_TRUE(recording.isActive()) << "another control still records";
    second.reset();
    EXPECT_FALSE(recording.isActive());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(changes[1][0].toBool());
}
