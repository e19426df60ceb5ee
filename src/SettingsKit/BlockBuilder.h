#pragma once

#include <optional>
#include <utility>

namespace SettingsKit::detail {

// The shared part of the block builders: the parts of a block are
// concatenated in the order written. A part is anything Builder's
// buildExpression takes, or an optional of it (an absent one adds nothing);
// the branch taken of an either/or (a conditional expression of two lists)
// adds its list unchanged.
template <typename Builder, typename List>
struct BlockBuilder {
    template <typename Part>
    static List buildOptional(const std::optional<Part>& part)
    {
        return part ? Builder::buildExpression(*part) : List{};
    }

    static List buildEither(List list) { return list; }

    template <typename... Parts>
    static List buildBlock(Parts&&... parts)
    {
        List out;
        (append(out, std::forward<Parts>(parts)), ...);
        return out;
    }

private:
    template <typename Part>
    static void append(List& out, Part&& part)
    {
        List items;
        if constexpr (requires { part.has_value(); *part; })
            items = buildOptional(part);
        else
            items = Builder::buildExpression(std::forward<Part>(part));
        out.insert(out.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
};

}  // namespace SettingsKit::detail
