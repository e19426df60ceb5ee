/*
 * Logs through Qt's categorized logging. Each logger owns a QLoggingCategory named
 * "<subsystem>.<category>" and maps the five log types onto Qt's message types, both for the
 * enabled check and when writing. Default shares Info's level, and Error is written as a warning.
 */
#include "platform/LogSink.h"

#include <QLoggingCategory>

namespace ondral::platform {

namespace {

class QtLogger final : public Logger {
public:
    // Members initialise in declaration order, so name_ already holds its bytes when category_
    // takes the pointer to them.
    explicit QtLogger(const QString& name) : name_(name.toUtf8()), category_(name_.constData()) {}

    bool isEnabled(LogType type) const override { return category_.isEnabled(messageType(type)); }

    void write(LogType type, const QString& message) const override
    {
        // Built for each message with no file, line or function, carrying only the category name.
        QMessageLogger logger(nullptr, 0, nullptr, category_.categoryName());
        switch (type) {
        case LogType::Debug:
            // The message is passed through "%s", so a percent sign in it is printed rather than
            // read as a format.
            logger.debug("%s", qUtf8Printable(message));
            break;
        case LogType::Info:
        case LogType::Default:
            logger.info("%s", qUtf8Printable(message));
            break;
        case LogType::Error:
            logger.warning("%s", qUtf8Printable(message));
            break;
        case LogType::Fault:
            logger.critical("%s", qUtf8Printable(message));
            break;
        }
    }

private:
    static QtMsgType messageType(LogType type)
    {
        switch (type) {
        case LogType::Debug:
            return QtDebugMsg;
        case LogType::Info:
        case LogType::Default:
            return QtInfoMsg;
        case LogType::Error:
            return QtWarningMsg;
        case LogType::Fault:
            return QtCriticalMsg;
        }
        // Reached only for a value outside the enumerators.
        return QtCriticalMsg;
    }

    QByteArray name_;  // QLoggingCategory keeps the pointer, so the name lives here
    QLoggingCategory category_;
};

}  // namespace

std::shared_ptr<Logger> QtLogSink::makeLogger(const QString& subsystem, const QString& category)
{
    // With subsystem "app" and category "audio", the category becomes "app.audio".
    return std::make_shared<QtLogger>(subsystem + QLatin1Char('.') + category);
}

}  // namespace ondral::platform
