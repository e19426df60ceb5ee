#pragma once

#include <QDBusConnection>
#include <QDBusError>

#include <gtest/gtest.h>

// Skips the test, with the reason, when there is no D-Bus session bus.
#define ONDRAL_REQUIRE_SESSION_BUS()                                                                     \
    do {                                                                                                 \
        if (!QDBusConnection::sessionBus().isConnected())                                                \
            GTEST_SKIP() << "needs a D-Bus session bus (run through scripts/with-test-services.sh): "    \
                         << QDBusConnection::sessionBus().lastError().message().toStdString();          \
    } while (false)
