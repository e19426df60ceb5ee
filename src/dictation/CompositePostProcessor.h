#pragma once

#include "dictation/TextPostProcessor.h"

#include <QObject>

#include <memory>
#include <vector>

namespace ondral {

// Runs its steps one after the other on the main thread, each on the text
// the previous one produced. The first failing step ends the chain with its
// own error; the remaining steps do not run. Cancelling the future cancels
// the step under way. Confined to the main thread.
class CompositePostProcessor : public QObject, public TextPostProcessor {
    Q_OBJECT
public:
    explicit CompositePostProcessor(std::vector<std::shared_ptr<TextPostProcessor>> steps, QObject* parent = nullptr);

    QFuture<QString> process(const QString& text) override;

    const std::vector<std::shared_ptr<TextPostProcessor>>& steps() const { return steps_; }

private:
    const std::vector<std::shared_ptr<TextPostProcessor>> steps_;
};

}  // namespace ondral
