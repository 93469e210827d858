#pragma once

#include "app/search/LearnedCode.h"
#include "app/shared/AppContext.h"
#include "app/shared/DevicePort.h"
#include "app/shared/TextPort.h"

#include <QObject>
#include <QString>

// The learning search: the user picks one of the twenty search keys and presses
// the same key of the appliance's own handset in front of the learning device;
// the learned signal is identified, its code goes onto the picked key, the key
// is marked and the candidate list keeps the codes with that code on the key.
// While the search is shown it takes the device changes: learning is on while a
// device is connected, and the handler it replaced runs again once the search
// is hidden or gone.
namespace app {

// The search picture's keys, the guide, the key filter's check box and the
// result list, as the learning search reaches them.
class LearningSearchView {
public:
    virtual ~LearningSearchView() = default;
    // The picture's active key (an index into the search key table); -1 for none.
    virtual int activeKey() const = 0;
    // The key holds a code with a format.
    virtual bool keyHasCode(int key) const = 0;
    virtual bool keyMarked(int key) const = 0;
    // The code onto the key, and the key marked.
    virtual void markKey(int key, const LearnedKeyCode& code) = 0;
    // The key's code loses its format (its values stay) and its mark.
    virtual void unmarkKey(int key) = 0;
    virtual void showGuideText(const QString& text) = 0;
    // Navy while a device is connected, red otherwise.
    virtual void showGuideConnected(bool connected) = 0;
    // "Cancel the key filter": checked, and enabled while the active key holds a code.
    virtual void showKeyFilter(bool checked, bool enabled) = 0;
    // The result filter on the marked keys and the candidate list.
    virtual void refreshResults() = 0;
};

class LearningSearchLogic : public QObject {
    Q_OBJECT

public:
    struct Ports {
        TextPort& texts;
        DevicePort& device;
    };
    // Takes the device's change handler, keeping the one it replaces.
    LearningSearchLogic(AppContext context, Ports ports, LearningSearchView& view, QObject* parent = nullptr);
    // Gives the device back as WindowHidden does.
    ~LearningSearchLogic() override;

    // The search shows (again): it takes the device's change handler when it
    // gave it back, learning follows the device's state and the list is refreshed.
    void FormShow();
    // The search's window was hidden or closed: learning off and the learned
    // handler removed, a device of product index above 3 told to leave
    // learning, and the replaced change handler back. Nothing when the search
    // holds no device.
    void WindowHidden();
    // Learning on (with the learned handler) or off, then the guide. A device
    // change runs it once the device's own handling returned.
    void SetDeviceState(bool connected);
    // Connected: the guide asks for the active key; else it says what is missing
    // (the USB remote for a USB model, else the USB device), in red.
    void UpdateGuide(bool connected);
    // The language changed: the guide is told again in the new one.
    void LanguageChanged() { UpdateGuide(connected()); }
    // The user pressed a key of the picture (it is now the active key).
    void KeyPressed();
    // A double click on the picture unmarks the active key when it is marked.
    void PictureDoubleClicked();
    // A learned signal: dropped while no key is active; else identified and
    // its code assigned. A signal no format decodes changes nothing.
    void UsbLearned(const DurationList& durations, int carrierHz);
    // The code onto the active key, which is marked; the list is refreshed.
    void AssignLearnedCode(const LearnedKeyCode& code);
    // "Cancel the key filter": the active key loses its code's format and its mark.
    void CancelKeyExecute();
    bool CancelKeyEnabled() const;

private:
    bool connected() const { return ports_.device.isOpen(); }
    void takeDevice();
    void showKeyFilter(bool checked);
    void unmarkActiveKey();

    AppContext context_;
    Ports ports_;
    LearningSearchView& view_;
    DevicePort::ChangeHandler savedOnChange_;
    // The search holds the device's change handler (savedOnChange_ is the one
    // it replaced).
    bool holdsDevice_ = false;
    // Clear from creation until the first key press or learned code, and while
    // the logic sets the check box itself.
    bool eventsOn_ = false;
};

} // namespace app
