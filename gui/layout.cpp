#include "gui/layout.hpp"

#include <algorithm>

namespace dm::gui {

std::array<ControlRect, controlCount> layoutFor(int W, int H) {
    // The four buttons after Recompile's row start sit 128 pixels apart.
    const auto rowButton = [](int k) { return ControlRect{12 + 128 * k, 256, 120, 30}; };
    return {{
        {12, 12, W - 24, 36},        // introduction
        {12, 58, 150, 20},           // language label
        {162, 54, 220, 200},         // language combobox
        {12, 92, 150, 20},           // disc label
        {162, 88, W - 296, 24},      // disc field
        {W - 122, 88, 110, 24},      // disc browse button
        {12, 124, 150, 20},          // folder label
        {162, 120, W - 296, 24},     // folder field
        {W - 122, 120, 110, 24},     // folder browse button
        {12, 156, W - 24, 22},       // saves check box
        {30, 178, W - 42, 20},       // saves hint
        {12, 204, W - 24, 22},       // compiler check box
        {30, 226, W - 42, 20},       // compiler hint
        rowButton(0),                // Recompile
        rowButton(1),                // Cancel
        rowButton(2),                // Open folder
        rowButton(3),                // Play
        {W - 102, 256, 90, 30},      // Help
        {12, 296, W - 24, 20},       // step label
        {12, 318, W - 24, 18},       // progress bar
        {12, 346, W - 24, 18},       // log label
        {12, 366, W - 24, std::max(H - 378, 40)}, // log
    }};
}

} // namespace dm::gui
