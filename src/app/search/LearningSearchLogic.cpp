/*
 * Runs the learning search against the device port. While the search holds the device, it replaces
 * the device's change handler and turns learning on with a learned handler while a device is
 * connected, off otherwise. Learned signals become codes on the active key through
 * IdentifyLearnedCode and the view, and the list is then refreshed. WindowHidden, also run by the
 * destructor, undoes all of this and restores the saved change handler. holdsDevice_ makes
 * repeated take or give-back calls do nothing.
 */
#include "app/search/LearningSearchLogic.h"

#include "app/search/SearchKeyTable.h"
#include "data/LanguageTexts.h"

#include <utility>

namespace app {

namespace {

// The products above this index take the exit report when learning ends.
constexpr int kLastProductWithoutExit = 3;

} // namespace

LearningSearchLogic::LearningSearchLogic(AppContext context, Ports ports, LearningSearchView& view,
                                         QObject* parent)
    : QObject(parent), context_(context), ports_(ports), view_(view) {
    // Taken at construction so the handler is in place before the first show; the takeDevice call
    // in FormShow then returns at once.
    takeDevice();
}

LearningSearchLogic::~LearningSearchLogic() {
    WindowHidden();
}

void LearningSearchLogic::takeDevice() {
    // exchange returns the old flag, so a second take returns early and savedOnChange_ is never
    // overwritten with this search's own handler.
    if (std::exchange(holdsDevice_, true))
        return;
    savedOnChange_ = ports_.device.setChangeHandler([this](bool isConnected) {
        // The device object is still inside its re-detection: answer after it
        // returned, unless the search gave the device back meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, isConnected] {
                if (holdsDevice_)
                    SetDeviceState(isConnected);
            },
            Qt::QueuedConnection);
    });
}

void LearningSearchLogic::FormShow() {
    takeDevice();
    SetDeviceState(connected());
    view_.refreshResults();
}

void LearningSearchLogic::WindowHidden() {
    // Giving the device back happens once; later calls, such as the destructor after a hide,
    // return here.
    if (!std::exchange(holdsDevice_, false))
        return;
    ports_.device.setLearnedHandler({});
    ports_.device.setLearnMode(false);
    // The handler that was replaced at takeDevice is installed again, and the saved copy is then
    // reset so it is not restored a second time.
    ports_.device.setChangeHandler(std::move(savedOnChange_));
    savedOnChange_ = {};
    // Example: a matched index of 4 gets sendExit, while indexes 0 to 3 do not.
    if (ports_.device.matchedIndex() > kLastProductWithoutExit)
        ports_.device.sendExit();
}

void LearningSearchLogic::SetDeviceState(bool isConnected) {
    if (isConnected) {
        ports_.device.setLearnMode(true);
        ports_.device.setLearnedHandler(
            [this](const DurationList& durations, int carrierHz) { UsbLearned(durations, carrierHz); });
    } else {
        ports_.device.setLearnedHandler({});
        ports_.device.setLearnMode(false);
    }
    UpdateGuide(isConnected);
}

void LearningSearchLogic::UpdateGuide(bool isConnected) {
    if (isConnected) {
        const int key = view_.activeKey();
        // SearchKeyTable is indexed only for a key below kSearchKeyCount; otherwise the guide
        // keeps its old text, though its colour is still updated.
        if (key >= 0 && key < kSearchKeyCount)
            view_.showGuideText(FillTextArgs(ports_.texts.text(73),
                                             {QString::fromLatin1(SearchKeyTable[std::size_t(key)].Name)}));
    } else {
        view_.showGuideText(context_.codeSet->IsUsb ? ports_.texts.text(67) : ports_.texts.text(6));
    }
    view_.showGuideConnected(isConnected);
}

void LearningSearchLogic::KeyPressed() {
    UpdateGuide(connected());
    const int key = view_.activeKey();
    // The box is shown checked exactly when the newly active key holds a code.
    showKeyFilter(key >= 0 && view_.keyHasCode(key));
    eventsOn_ = true;
}

void LearningSearchLogic::PictureDoubleClicked() {
    const int key = view_.activeKey();
    if (eventsOn_ && key >= 0 && view_.keyMarked(key))
        unmarkActiveKey();
}

void LearningSearchLogic::UsbLearned(const DurationList& durations, int carrierHz) {
    // Checked before identification, so no decoding is done when there is no key to receive the
    // code.
    if (view_.activeKey() < 0)
        return;
    if (const std::optional<LearnedKeyCode> code = IdentifyLearnedCode(durations, carrierHz))
        AssignLearnedCode(*code);
}

void LearningSearchLogic::AssignLearnedCode(const LearnedKeyCode& code) {
    const int key = view_.activeKey();
    if (key < 0)
        return;
    view_.markKey(key, code);
    // The box is checked because the active key now holds the learned code, which also enables it.
    showKeyFilter(true);
    eventsOn_ = true;
    view_.refreshResults();
}

void LearningSearchLogic::CancelKeyExecute() {
    if (eventsOn_ && view_.activeKey() >= 0)
        unmarkActiveKey();
}

bool LearningSearchLogic::CancelKeyEnabled() const {
    const int key = view_.activeKey();
    return key >= 0 && view_.keyHasCode(key);
}

void LearningSearchLogic::showKeyFilter(bool checked) {
    // eventsOn_ is cleared while the view sets the box, so any CancelKeyExecute reached meanwhile
    // returns early. It is then restored to its earlier value rather than set to true.
    const bool wasOn = std::exchange(eventsOn_, false);
    view_.showKeyFilter(checked, CancelKeyEnabled());
    eventsOn_ = wasOn;
}

void LearningSearchLogic::unmarkActiveKey() {
    view_.unmarkKey(view_.activeKey());
    // CancelKeyEnabled is read after the format is removed, so the box reflects the key's new
    // state.
    showKeyFilter(false);
    view_.refreshResults();
}

} // namespace app
