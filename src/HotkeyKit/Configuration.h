/*
 * Preset configuration values for HotkeyKit, grouped as plain structs whose named constructors
 * return fixed presets. Each struct is an aggregate whose standard() fills its fields in
 * declaration order, and UIConfig::standard composes its nested presets.
 */
#pragma once

// Configuration values the library offers with their named constants.
// Nothing in the library reads them: validation and the conflict check run
// for every registration. Durations are seconds, lengths points.
namespace HotkeyKit {

// Values for mock key events.
struct EventConfig {
    double mockTimestamp;
    int mockWindowNumber;

    static constexpr EventConfig standard() { return {0.0, 0}; }
};

struct HotkeyConfig {
    bool checkConflicts;
    bool validateHotkeys;
    bool autoRecover;
    double defaultRepeatInterval;
    bool enableDebugLogging;
    bool showPermissionDialogs;

    // The presets differ only in conflict checking, recovery, logging and dialogs. All three
    // validate hotkeys and repeat every 0.1 seconds.
    static constexpr HotkeyConfig standard() { return {true, true, true, 0.1, false, true}; }
    static constexpr HotkeyConfig minimal() { return {false, true, false, 0.1, false, false}; }
    static constexpr HotkeyConfig debug() { return {true, true, true, 0.1, true, true}; }
};

struct ValidationConfig {
    bool requireModifiers;
    bool checkSystemConflicts;
    bool checkApplicationConflicts;
    bool allowModifierKeys;

    static constexpr ValidationConfig standard() { return {true, true, true, false}; }
    // permissive differs from standard only by dropping required modifiers and allowing modifier
    // keys.
    static constexpr ValidationConfig permissive() { return {false, true, true, true}; }
    // strict currently has the same values as standard.
    static constexpr ValidationConfig strict() { return {true, true, true, false}; }
};

struct ConflictConfig {
    bool systemConflictsBlocking;
    bool applicationConflictsBlocking;
    bool showWarnings;
    bool suggestAlternatives;

    // Fields are blocking for system conflicts, blocking for application conflicts, warnings, and
    // suggestions; strict makes both kinds blocking.
    static constexpr ConflictConfig standard() { return {true, false, true, true}; }
    static constexpr ConflictConfig permissive() { return {false, false, false, true}; }
    static constexpr ConflictConfig strict() { return {true, true, true, true}; }
};

struct TimerConfig {
    double eventTapRecoveryCheckInterval;
    double recordingAutoCancelTimeout;

    // A recovery check every half second, and recording cancelled after 30 seconds.
    static constexpr TimerConfig standard() { return {0.5, 30.0}; }
};

// Appearance values of the recorder views.
struct UIConfig {
    struct RecorderButtonPadding {
        double horizontal;
        double vertical;
        static constexpr RecorderButtonPadding standard() { return {12, 8}; }
    };
    struct OpacityConfig {
        double hover;
        double secondary;
        double disabled;
        static constexpr OpacityConfig standard() { return {0.8, 0.6, 0.3}; }
    };
    struct LineWidthConfig {
        double active;
        double inactive;
        static constexpr LineWidthConfig standard() { return {2.0, 1.0}; }
    };

    RecorderButtonPadding recorderButtonPadding;
    OpacityConfig opacity;
    LineWidthConfig lineWidth;
    double animationDuration;
    double cornerRadius;

    static constexpr UIConfig standard()
    {
        // The animation lasts 0.25 seconds and the corner radius is 6 points.
        return {RecorderButtonPadding::standard(), OpacityConfig::standard(), LineWidthConfig::standard(), 0.25, 6.0};
    }
};

}  // namespace HotkeyKit
