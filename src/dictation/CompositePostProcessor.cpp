#include "dictation/CompositePostProcessor.h"

#include "core/FutureWatch.h"

namespace ondral {

namespace {

using Steps = std::vector<std::shared_ptr<TextPostProcessor>>;

// The steps from `index` on, each on the text the previous one produced. A
// failed step's error ends the chain: its result() rethrows it.
QFuture<QString> runFrom(const Steps& steps, size_t index, const QString& text)
{
    if (index == steps.size())
        return QtFuture::makeReadyFuture(text);
    return relayed<QString>(steps[index]->process(text), [steps, index](const QFuture<QString>& processed) {
        return runFrom(steps, index + 1, processed.result());
    });
}

}  // namespace

CompositePostProcessor::CompositePostProcessor(std::vector<std::shared_ptr<TextPostProcessor>> steps, QObject* parent)
    : QObject(parent), steps_(std::move(steps))
{
}

QFuture<QString> CompositePostProcessor::process(const QString& text)
{
    return runFrom(steps_, 0, text);
}

}  // namespace ondral
