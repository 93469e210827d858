#pragma once

// Which remote model a read-back image is shown with.
namespace app {

enum class ReadBackModel {
    Keep,   // the current model stays
    Load,   // the model the head names is loaded
    AskUser // the user is asked to choose the model by hand
};

// Without automatic identification the current model stays. With it, the
// head's model loads when the model list has it and, for a family-1 remote,
// the head's inverted model id matches; otherwise the user is asked.
ReadBackModel ChooseReadBackModel(bool usb, bool autoIdentify, bool notCheckPassed, bool modelKnown);

} // namespace app
