/*
 * Checks that LaunchAtLogin::setEnabled calls the login-items service only when the current status
 * differs from the wanted one, counting calls on FakeLoginItems. Disabling unregisters only from
 * Enabled. Enabling registers from NotRegistered, RequiresApproval and NotFound. While approval
 * stays pending, setEnabled returns false and registers again on every call.
 */
#include "core/LaunchAtLogin.h"
#include "platform/fake/FakeLoginItems.h"

#include <gtest/gtest.h>

using ondral::LaunchAtLogin;
using ondral::platform::LoginItems;
using ondral::platform::fake::FakeLoginItems;
using Status = LoginItems::Status;

TEST(LaunchAtLogin, CallsTheServiceOnlyWhenTheStatusDiffers)
{
    struct Row {
        Status before;
        bool enable;
        int registers;
        int unregisters;
    };
    const std::vector<Row> table{
        {Status::Enabled, true, 0, 0},          {Status::NotRegistered, true, 1, 0},
        {Status::RequiresApproval, true, 1, 0}, {Status::NotFound, true, 1, 0},
        {Status::Enabled, false, 0, 1},         {Status::NotRegistered, false, 0, 0},
        {Status::RequiresApproval, false, 0, 0},
    };
    for (const Row& row : table) {
        FakeLoginItems items;
        items.setStatus(row.before);
        LaunchAtLogin(items).setEnabled(row.enable);
        // The streamed status number and flag identify the failing row.
        EXPECT_EQ(items.registerCalls, row.registers) << static_cast<int>(row.before) << row.enable;
        EXPECT_EQ(items.unregisterCalls, row.unregisters) << static_cast<int>(row.before) << row.enable;
    }
}

TEST(LaunchAtLogin, RegistersAgainWhileApprovalIsPending)
{
    FakeLoginItems items;
    items.statusAfterRegister = Status::RequiresApproval;
    LaunchAtLogin launch(items);
    EXPECT_FALSE(launch.setEnabled(true));
    EXPECT_FALSE(launch.setEnabled(true));
    EXPECT_EQ(items.registerCalls, 2);
}
