#pragma once
#include "engine/ui/UiGraphic.h"

#include <string>

namespace rv {

/// A text label.
class UiText : public UiGraphic {
public:
    std::string text;
    int fontSize = 28;
    std::string alignment = "center";  ///< "left", "center" or "right"
    bool bold = false;
};

} // namespace rv
