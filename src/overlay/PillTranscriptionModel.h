#pragma once

#include "overlay/OverlayEnvironment.h"
#include "overlay/OverlayTasks.h"

#include <QObject>

#include <chrono>

namespace ondral {

class TranscriptionState;

// The state of the pill overlay of the compact style: a small pill at rest,
// a "Start Recording" pill under the pointer, the compact view while a
// dictation is under way (recorded, then transcribed) and after it failed.
// It keeps the shortcut manager's recording flag in step with the dictation
// and, after a completed dictation, asks for the overlay to close 0.5 s later
// (until then the compact view stays), or at once when nothing is recorded or
// transcribed any more, unless the compact overlay is set to stay visible;
// withdrawn when a new dictation starts or the view goes.
class PillTranscriptionModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCollapseDelay{150};
    static constexpr std::chrono::milliseconds kHideAfterCompleted{500};

    enum class Content { Collapsed, Expanded, Compact };
    // How a change of the expanded flag moves: the hover's spring, the
    // spring of a change of the dictation, or at once (a click).
    enum class Motion { Hover, StateChange, Immediate };

    explicit PillTranscriptionModel(const OverlayEnvironment& environment, QObject* parent = nullptr);
    ~PillTranscriptionModel() override;

    Content content() const;
    bool isHovered() const { return hovered_; }
    bool isExpanded() const { return expanded_; }
    bool isCollapsePending() const { return collapse_ != nullptr; }
    bool isHidePending() const { return hide_.isPending(); }

    // The pointer entered (true) or left (false) the view's area.
    void setHovered(bool hovered);
    // A click on the expanded pill: it collapses at once and a recording
    // starts; a failed start shows in the state.
    void startRecording();
    // The view left the screen for good: nothing it scheduled runs any more.
    void disappear();

signals:
    void changed();
    void expandedChanged(bool expanded, ondral::PillTranscriptionModel::Motion motion);

private:
    void handleStateChange();
    void setExpanded(bool expanded, Motion motion);
    void cancelCollapse();
    bool showsDictation() const;

    OverlayEnvironment environment_;
    HideRequest hide_;
    platform::ScheduledTaskHandle collapse_;
    bool hovered_ = false;
    bool expanded_ = false;
};

}  // namespace ondral
