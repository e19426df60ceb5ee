#include "dictation/CompositePostProcessor.h"

namespace ondral {

CompositePostProcessor::CompositePostProcessor(std::vector<std::shared_ptr<TextPostProcessor>> steps, QObject* parent)
    : QObject(parent), steps_(std::move(steps))
{
}

QFuture<QString> CompositePostProcessor::process(const QString& text)
{
    QFuture<QString> current = QtFuture::makeReadyFuture(text);
    // A failed future skips every continuation after it and keeps its error.
    for (const auto& step : steps_)
        current = current.then(this, [step](const QString& input) { return step->process(input); }).unwrap();
    return current;
}

}  // namespace ondral
