/*
 * Reads an X display's keyboard map through the XKB extension into an X11Keymap snapshot and
 * answers lookups against it: the X key code to grab for a keysym, the key a synthetic stroke of a
 * keysym goes out on with given modifiers, the key model's virtual key code of an X key code, and
 * the core modifiers that lock keys occupy. A static table ties each virtual key code to one
 * keysym and an optional alternative, and the x11 functions search it in both directions. Key
 * lookups try the active group first and then every other group in order, so a key found only in
 * another layout still resolves. The snapshot does not follow later changes, so load must be
 * called again after the map or the group changes.
 */
#include "platform/linux/X11Keymap.h"

#include "platform/linux/X11Display.h"

#include <QKeyEvent>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

namespace ondral::platform {

namespace {

// Both directions of lookup scan the table below linearly and take its first matching row; an
// alternative of 0 means the row has none.
struct KeyMapping {
    std::uint16_t keyCode;  // the key model's virtual key code
    KeySym keysym;
    KeySym alternative;  // tried when the first has no key on the keyboard
};

// The key model's keys by their keysyms. The function key has none.
constexpr KeyMapping kKeyMappings[] = {
    {0, XK_a, 0}, {1, XK_s, 0}, {2, XK_d, 0}, {3, XK_f, 0}, {4, XK_h, 0}, {5, XK_g, 0}, {6, XK_z, 0},
    {7, XK_x, 0}, {8, XK_c, 0}, {9, XK_v, 0}, {11, XK_b, 0}, {12, XK_q, 0}, {13, XK_w, 0}, {14, XK_e, 0},
    {15, XK_r, 0}, {16, XK_y, 0}, {17, XK_t, 0}, {18, XK_1, 0}, {19, XK_2, 0}, {20, XK_3, 0}, {21, XK_4, 0},
    {22, XK_6, 0}, {23, XK_5, 0}, {24, XK_equal, 0}, {25, XK_9, 0}, {26, XK_7, 0}, {27, XK_minus, 0},
    {28, XK_8, 0}, {29, XK_0, 0}, {30, XK_bracketright, 0}, {31, XK_o, 0}, {32, XK_u, 0},
    {33, XK_bracketleft, 0}, {34, XK_i, 0}, {35, XK_p, 0}, {36, XK_Return, 0}, {37, XK_l, 0}, {38, XK_j, 0},
    {39, XK_apostrophe, 0}, {40, XK_k, 0}, {41, XK_semicolon, 0}, {42, XK_backslash, 0}, {43, XK_comma, 0},
    {44, XK_slash, 0}, {45, XK_n, 0}, {46, XK_m, 0}, {47, XK_period, 0}, {48, XK_Tab, 0}, {49, XK_space, 0},
    {50, XK_grave, 0}, {51, XK_BackSpace, 0}, {53, XK_Escape, 0}, {54, XK_Super_R, 0}, {55, XK_Super_L, 0},
    {56, XK_Shift_L, 0}, {57, XK_Caps_Lock, 0}, {58, XK_Alt_L, 0}, {59, XK_Control_L, 0}, {60, XK_Shift_R, 0},
    {61, XK_Alt_R, 0}, {62, XK_Control_R, 0}, {64, XK_F17, 0}, {65, XK_KP_Decimal, 0}, {67, XK_KP_Multiply, 0},
    {69, XK_KP_Add, 0}, {71, XK_Clear, 0}, {72, XF86XK_AudioRaiseVolume, 0}, {73, XF86XK_AudioLowerVolume, 0},
    {74, XF86XK_AudioMute, 0}, {75, XK_KP_Divide, 0}, {76, XK_KP_Enter, 0}, {78, XK_KP_Subtract, 0},
    {79, XK_F18, 0}, {80, XK_F19, 0}, {81, XK_KP_Equal, 0}, {82, XK_KP_0, 0}, {83, XK_KP_1, 0}, {84, XK_KP_2, 0},
    {85, XK_KP_3, 0}, {86, XK_KP_4, 0}, {87, XK_KP_5, 0}, {88, XK_KP_6, 0}, {89, XK_KP_7, 0}, {90, XK_F20, 0},
    {91, XK_KP_8, 0}, {92, XK_KP_9, 0}, {96, XK_F5, 0}, {97, XK_F6, 0}, {98, XK_F7, 0}, {99, XK_F3, 0},
    {100, XK_F8, 0}, {101, XK_F9, 0}, {103, XK_F11, 0}, {105, XK_F13, 0}, {106, XK_F16, 0}, {107, XK_F14, 0},
    {109, XK_F10, 0}, {111, XK_F12, 0}, {113, XK_F15, 0},
    // The help key sits where PC keyboards have Insert.
    {114, XK_Help, XK_Insert}, {115, XK_Home, 0}, {116, XK_Prior, 0}, {117, XK_Delete, 0}, {118, XK_F4, 0},
    {119, XK_End, 0}, {120, XK_F2, 0}, {121, XK_Next, 0}, {122, XK_F1, 0}, {123, XK_Left, 0}, {124, XK_Right, 0},
    {125, XK_Down, 0}, {126, XK_Up, 0},
};

// load turns the modifier rows these keysyms' keys sit in into lockModifierMask.
constexpr KeySym kLockKeysyms[] = {XK_Caps_Lock, XK_Shift_Lock, XK_Num_Lock, XK_Scroll_Lock};

// The eight core modifiers that keys with one of `keysyms` occupy.
unsigned int modifiersHolding(Display* display, XkbDescPtr desc, const KeySym* begin, const KeySym* end)
{
    // The core modifier map holds 8 rows of max_keypermod key codes each; it is freed below, and a
    // failed fetch reports no lock bits at all.
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return 0;
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            // Row-major: with max_keypermod 4, modifier 2 slot 1 reads entry 9. A key code of 0
            // marks an empty slot.
            const ::KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
            // Codes outside the XKB description's range are skipped because XkbKeySymEntry would
            // read past its tables.
            if (keycode == 0 || keycode < desc->min_key_code || keycode > desc->max_key_code)
                continue;
            // Only the keysym at group 0, level 0 counts, so a lock keysym on a shifted level or
            // in another group sets no bit.
            const KeySym keysym = XkbKeySymEntry(desc, keycode, 0, 0);
            if (std::find(begin, end, keysym) != end)
                mask |= 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The key `search(group)` finds in the active group, otherwise in the first other group where it finds one.
template <typename Search>
X11Keymap::Key searchGroups(int activeGroup, Search search)
{
    // A search result of 0 means not found; X key codes start at 8, so 0 is never a real key.
    if (const unsigned int keycode = search(activeGroup))
        return {keycode, activeGroup};
    // XKB has at most four groups; with group 1 active the order is 1, then 0, 2, 3.
    for (int group = 0; group < XkbNumKbdGroups; ++group) {
        if (group == activeGroup)
            continue;
        if (const unsigned int keycode = search(group))
            return {keycode, group};
    }
    // Key code 0 with group 0 when no group has the key.
    return {};
}

// For a keysym with no case both outputs equal the input, so non-letters compare unchanged; XK_A
// gives XK_a.
KeySym lowerCase(KeySym keysym)
{
    KeySym lower = NoSymbol, upper = NoSymbol;
    XConvertCase(keysym, &lower, &upper);
    return lower;
}

}  // namespace

std::unique_ptr<X11Keymap> X11Keymap::load(Display* display)
{
    // Key types, symbols and the modifier map of the core keyboard are fetched; a null result
    // means no XKB on the server.
    XkbDescPtr desc = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
    if (!desc)
        return nullptr;
    XkbStateRec state{};
    // If the state cannot be read, group 0 is taken as active.
    const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    const unsigned int locks = modifiersHolding(display, desc, std::begin(kLockKeysyms), std::end(kLockKeysyms));
    // The constructor is private, so std::make_unique cannot reach it; the returned object owns
    // desc and frees it on destruction.
    return std::unique_ptr<X11Keymap>(new X11Keymap(desc, group, locks));
}

X11Keymap::~X11Keymap()
{
    // A which mask of 0 with freeAll True releases the whole description, including the parts load
    // fetched.
    XkbFreeKeyboard(desc_, 0, True);
}

int X11Keymap::groupCount(unsigned int keycode) const
{
    // Out-of-range codes have no entry in the per-key tables, so they count as having no groups.
    if (keycode < desc_->min_key_code || keycode > desc_->max_key_code)
        return 0;
    return XkbKeyNumGroups(desc_, keycode);
}

unsigned long X11Keymap::keysym(unsigned int keycode, int group, int level) const
{
    // Zero groups covers both a code outside the map and a key with no symbols.
    const int groups = groupCount(keycode);
    if (groups == 0)
        return NoSymbol;
    // A key with fewer groups than the active one wraps around, as the server does.
    group %= groups;
    // A level beyond the key type's width gives nothing: a one-level key asked for level 1 returns
    // NoSymbol.
    if (level >= XkbKeyGroupWidth(desc_, keycode, group))
        return NoSymbol;
    return XkbKeySymEntry(desc_, keycode, level, group);
}

unsigned int X11Keymap::keycodeOf(std::uint16_t virtualKeyCode) const
{
    // Keysyms are tried preferred first: virtual key 114 looks for Help, then falls back to Insert
    // on PC keyboards.
    for (const unsigned long keysym : x11::keysymsOf(virtualKeyCode)) {
        if (const unsigned int keycode = keycodeOfKeysym(keysym))
            return keycode;
    }
    return 0;
}

unsigned int X11Keymap::keycodeOfKeysym(unsigned long wanted) const
{
    return searchGroups(activeGroup_, [&](int group) -> unsigned int {
        // Within one group, any key giving the keysym unshifted wins over a key giving it shifted;
        // groups are still searched one after another outside this.
        for (int level = 0; level < 2; ++level) {
            for (unsigned int keycode = desc_->min_key_code; keycode <= desc_->max_key_code; ++keycode) {
                if (keysym(keycode, group, level) == wanted)
                    return keycode;
            }
        }
        return 0;
    }).keycode;
}

X11Keymap::Key X11Keymap::keyGiving(unsigned long wanted, unsigned int modifiers) const
{
    // Both sides are compared in lower case, so asking for XK_A with no modifiers matches a key
    // whose level 0 gives XK_a.
    const KeySym letter = lowerCase(wanted);
    return searchGroups(activeGroup_, [&](int group) -> unsigned int {
        for (unsigned int keycode = desc_->min_key_code; keycode <= desc_->max_key_code; ++keycode) {
            // The level comes from each key's own type, so the same modifiers may select level 1
            // on one key and level 0 on another.
            const KeySym given = keysym(keycode, group, level(keycode, group, modifiers));
            if (given != NoSymbol && lowerCase(given) == letter)
                return keycode;
        }
        return 0;
    });
}

int X11Keymap::level(unsigned int keycode, int group, unsigned int modifiers) const
{
    const int groups = groupCount(keycode);
    if (groups == 0)
        return 0;
    // The group wraps as in keysym, so a key with one group uses its only type for any group.
    const XkbKeyTypePtr type = XkbKeyKeyType(desc_, keycode, group % groups);
    // Only modifiers the key type looks at count, and a map entry must match them exactly: with a
    // Shift-only type, Shift+Control reduces to Shift. When no entry matches, as usually with no
    // modifiers, level 0 is the answer.
    const unsigned int relevant = modifiers & type->mods.mask;
    for (int i = 0; i < type->map_count; ++i) {
        if (type->map[i].active && type->map[i].mods.mask == relevant)
            return type->map[i].level;
    }
    return 0;
}

unsigned int X11Keymap::modifiersOf(unsigned int keycode) const
{
    if (keycode < desc_->min_key_code || keycode > desc_->max_key_code)
        return 0;
    // The modmap comes from XkbModifierMapMask in load; each bit is one of the eight core
    // modifiers.
    return desc_->map->modmap[keycode];
}

std::optional<std::uint16_t> X11Keymap::virtualKeyCodeOf(unsigned int keycode) const
{
    const int groups = groupCount(keycode);
    // Levels 0 and 1 are tried, so a key whose unshifted keysym is not in the table can still map
    // by its shifted one.
    const auto inGroup = [&](int group) -> std::optional<std::uint16_t> {
        for (int level = 0; level < 2; ++level) {
            if (const std::optional<std::uint16_t> code = x11::virtualKeyCodeOfKeysym(keysym(keycode, group, level)))
                return code;
        }
        return std::nullopt;
    };
    if (groups == 0)
        return std::nullopt;
    if (const std::optional<std::uint16_t> code = inGroup(activeGroup_))
        return code;
    // After the active group, every group of the key is tried from 0; the groups of the whole
    // search are limited to those the key has.
    for (int group = 0; group < groups; ++group) {
        if (const std::optional<std::uint16_t> code = inGroup(group))
            return code;
    }
    return std::nullopt;
}

namespace x11 {

std::vector<unsigned long> keysymsOf(std::uint16_t virtualKeyCode)
{
    const auto mapping = std::find_if(std::begin(kKeyMappings), std::end(kKeyMappings),
                                      [virtualKeyCode](const KeyMapping& m) { return m.keyCode == virtualKeyCode; });
    if (mapping == std::end(kKeyMappings))
        return {};
    // The preferred keysym comes first, the alternative after it when there is one.
    std::vector<unsigned long> keysyms{mapping->keysym};
    if (mapping->alternative != 0)
        keysyms.push_back(mapping->alternative);
    return keysyms;
}

std::optional<std::uint16_t> virtualKeyCodeOfKeysym(unsigned long keysym)
{
    if (keysym == NoSymbol)
        return std::nullopt;
    // A keysym matches either column; the first row in table order wins.
    const auto mapping = std::find_if(std::begin(kKeyMappings), std::end(kKeyMappings), [keysym](const KeyMapping& m) {
        return m.keysym == keysym || (m.alternative != 0 && m.alternative == keysym);
    });
    return mapping == std::end(kKeyMappings) ? std::nullopt : std::optional(mapping->keyCode);
}

std::optional<std::uint16_t> virtualKeyCodeOfQtEvent(const QKeyEvent& event)
{
    // X key codes lie in 8..255, so a scan code outside that range cannot have come from an X
    // server.
    const quint32 keycode = event.nativeScanCode();
    if (keycode < 8 || keycode > 255)
        return std::nullopt;  // not from an X server
    Display* display = qtX11Display();
    if (!display)
        return std::nullopt;
    // A fresh map is loaded for each event, costing XKB requests each time but always matching the
    // current layout and group.
    const std::unique_ptr<X11Keymap> keymap = X11Keymap::load(display);
    return keymap ? keymap->virtualKeyCodeOf(keycode) : std::nullopt;
}

bool hasCapsLock(const QKeyEvent& event)
{
    const quint32 keycode = event.nativeScanCode();
    // LockMask is the core Lock modifier bit as the event's native modifiers carry it.
    return keycode >= 8 && keycode <= 255 && qtX11Display() && (event.nativeModifiers() & LockMask);
}

}  // namespace x11

}  // namespace ondral::platform
