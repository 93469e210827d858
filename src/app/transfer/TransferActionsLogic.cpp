/*
 * Implements the main window's transfer actions over ports. Program checks the code set, builds
 * the image and runs the transfer dialog for a write. Read closes a showing write dialog and runs
 * the dialog for a read. ApplyReadBack is called while the dialog is open; it picks the model,
 * decodes into the code set and may set needModelSelect_ so the selector opens after the dialog
 * returns. Device changes use deviceSeen_ to detect arrivals, stop learning and post an automatic
 * read through DeferredCalls.
 */
#include "app/transfer/TransferActionsLogic.h"

#include "app/shared/DeviceAccess.h"
#include "app/transfer/ProgramPreparation.h"
#include "app/transfer/ReadBackIdentification.h"
#include "image/ImageSizeLimit.h"
#include "image/SingleKeyPacket.h"

#include <algorithm>

namespace app {

namespace {

// Page 0's entries behind the split are cleared again after the build,
// whether it succeeded, failed or threw.
class SplitMerged {
public:
    // Construction merges page 1 into page 0, and destruction clears the tail, so the clearing
    // happens even when the build throws. Copying is deleted so the tail is cleared only once.
    explicit SplitMerged(CodeSet& codes) : codes_(codes) { MergeSplitPage(codes_); }
    ~SplitMerged() { ClearSplitTail(codes_); }
    SplitMerged(const SplitMerged&) = delete;
    SplitMerged& operator=(const SplitMerged&) = delete;

private:
    CodeSet& codes_;
};

} // namespace

TransferActionsLogic::TransferActionsLogic(AppContext context, Ports ports, TransferActionsHost& host,
                                           DeferredCalls& calls, QObject* parent)
    : QObject(parent), context_(context), ports_(ports), host_(host), calls_(calls) {}

void TransferActionsLogic::actReadExecute(int tag) {
    // Marks a window handler as running, so posted calls such as AutoRead wait until it returns.
    const DeferredCalls::Handling handling(calls_);
    // While learning mode is on, both Read and Program are refused with a message.
    if (learning_) {
        ports_.prompts.show(ports_.texts.text(53), ports_.texts.text(10), platform::MessageButtons::Ok,
                            platform::MessageIcon::Information);
        return;
    }
    StartTransfer(tag);
}

// Any tag other than kProgram (5) or kRead (4) does nothing.
void TransferActionsLogic::StartTransfer(int kind) {
    if (kind == kProgram)
        Program();
    else if (kind == kRead)
        Read();
}

bool TransferActionsLogic::PrepareProgramImage() {
    CodeSet& codes = *context_.codeSet;
    // No image is built when no key is programmed or when raw waves are present.
    if (ProgrammedKeyCount(codes) == 0) {
        ShowErrorBox(ports_.prompts, ports_.texts.text(14));
        return false;
    }
    if (HasRawWaves(codes)) {
        Inform(ports_.prompts, ports_.texts.text(54));
        return false;
    }
    WaitBoxShown wait(ports_.waitBox, ports_.texts.text(15));
    // Linked keys are copied before either family's build and stay copied afterwards.
    CopyLinkedKeys(codes);
    bool built = false;
    bool beyondLimits = false;
    if (codes.IsUsb) {
        const Family1Build build = ports_.builders.buildFamily1Image(codes);
        built = build == Family1Build::Built;
        beyondLimits = build == Family1Build::BeyondLimits;
    } else if (codes.SplitCount > 0) {
        // The merge lasts only for this build; page 0's tail is cleared when the block ends.
        SplitMerged merged(codes);
        built = ports_.builders.buildFamily0Image(codes);
    } else {
        built = ports_.builders.buildFamily0Image(codes);
    }
    // A failed build returns here with no message of its own, except a family-1 image beyond
    // limits, which gets the size message below.
    if (!built && !beyondLimits)
        return false;
    // A code set that does not fit an image is as much too large as an image
    // beyond the remote's memory.
    if (beyondLimits || codes.ImageData.size() > ImageSizeLimit(codes)) {
        // The wait box is hidden first so it does not cover the message.
        wait.hide();
        Inform(ports_.prompts, ports_.texts.text(16));
        return false;
    }
    return true;
}

void TransferActionsLogic::Program() {
    if (!PrepareProgramImage())
        return;
    host_.setActivityText(ports_.texts.text(4));
    // Learn mode is switched off before the write starts.
    ports_.device.setLearnMode(false);
    RunTransferDialog(true);
}

void TransferActionsLogic::Read() {
    host_.setActivityText(ports_.texts.text(3));
    // Before a read, a write dialog that is still showing is cancelled.
    if (ports_.transferDialog.showingWrite())
        ports_.transferDialog.cancelAndClose();
    ports_.device.setLearnMode(false);
    RunTransferDialog(false);
}

void TransferActionsLogic::RunTransferDialog(bool isWrite) {
    // Reset here so that only this run's ApplyReadBack can ask for the selector.
    needModelSelect_ = false;
    bool accepted = false;
    {
        // The dialog takes the device changes itself; the window's handler
        // comes back whatever happens in it.
        struct Reattach {
            DevicePort& device;
            DevicePort::ChangeHandler handler;
            ~Reattach() { device.setChangeHandler(std::move(handler)); }
        } reattach{ports_.device, ports_.device.setChangeHandler({})};
        accepted = ports_.transferDialog.run(isWrite, context_.codeSet->IsUsb);
    }
    // The device object may have been replaced meanwhile; its first detection
    // is not a new arrival.
    deviceSeen_ = ports_.device.isOpen();
    // Whether it finished or was cancelled, the transfer is over.
    host_.activityEnded();
    // Only an accepted write refreshes the read-only page tabs.
    if (accepted && isWrite)
        host_.refreshDeviceTabsRead();
    if (needModelSelect_) {
        host_.openModelSelector();
        needModelSelect_ = false;
    }
}

void TransferActionsLogic::TransmitKey(int page, int entry) {
    const DeferredCalls::Handling handling(calls_);
    const CodeSet& codes = *context_.codeSet;
    // The error names a device denied permission if there is one; otherwise it is the family's
    // not-connected text.
    if (!ports_.device.isOpen()) {
        const QString denied = ports_.device.deniedDevice();
        ShowErrorBox(ports_.prompts, !denied.isEmpty() ? NoPermissionHelp(ports_.texts, denied)
                                     : codes.IsUsb     ? ports_.texts.text(67)
                                                       : ports_.texts.text(6));
        return;
    }
    if (!ports_.device.isLearnerDevice()) {
        ShowErrorBox(ports_.prompts, ports_.texts.text(77));
        return;
    }
    // An out-of-range page or entry returns silently.
    if (page < 0 || page >= kCodeSetPages)
        return;
    const std::vector<ColumnCode>& keys = codes.Keys[static_cast<std::size_t>(page)];
    if (entry < 0 || static_cast<std::size_t>(entry) >= keys.size())
        return;
    const ColumnCode& key = keys[static_cast<std::size_t>(entry)];
    // A negative FormatIndex means the entry has no code, for example one cleared by
    // ClearSplitTail.
    if (key.FormatIndex < 0) {
        ShowErrorBox(ports_.prompts, ports_.texts.text(84));
        return;
    }
    WaitBoxShown wait(ports_.waitBox, ports_.texts.text(78));
    KeyPacketRequest request;
    request.FormatIndex = key.FormatIndex;
    request.Params = key.Params;
    std::vector<std::uint8_t> packet;
    // A packet that cannot be built is not sent either.
    if (!ports_.builders.buildKeyPacket(request, packet) || packet.empty() ||
        packet.size() > kMaxTestPacketSize) {
        wait.hide();
        Inform(ports_.prompts, QString::fromLatin1(kCannotTransmit));
        return;
    }
    ports_.device.sendBytes(packet);
}

void TransferActionsLogic::ApplyReadBack(std::span<const std::uint8_t> data, int secondAreaOffset) {
    CodeSet& codes = *context_.codeSet;
    // The head is read for the current code set's family.
    const ReadBackHeadInfo head = ports_.decoder.head(data, codes.IsUsb);
    bool selected = true;
    // With an incomplete head, no model is chosen, `selected` stays true, and the read counts as
    // damaged below.
    if (head.Complete) {
        switch (ChooseReadBackModel(codes.IsUsb, context_.options->AutoIdentify, head.NotCheckPassed,
                                    host_.modelExists(head.ModelId))) {
        case ReadBackModel::Keep:
            // The current model stays; it is shown again without loading the head's model.
            selected = host_.selectRemoteModel(head.ModelId, false, false);
            break;
        case ReadBackModel::Load:
            selected = host_.selectRemoteModel(head.ModelId, true, true);
            break;
        case ReadBackModel::AskUser:
            // The selector opens only on Yes; either way the current model is shown without
            // loading.
            if (AskYesNo(ports_.prompts, QString::fromLatin1(kUnidentifiedModel), ports_.texts.text(44)))
                host_.openModelSelector();
            selected = host_.selectRemoteModel(head.ModelId, false, false);
            break;
        }
    }
    // Data too short for a head, or a key area that does not check out, are
    // damaged: what the head named stays.
    const bool damaged = !head.Complete ||
                         (head.Decodable &&
                          ports_.decoder.decode(data, static_cast<std::size_t>(std::max(secondAreaOffset, 0)),
                                                codes) == ReadBackResult::Damaged);
    // Decoding runs only for a decodable head. NotDecoded and HeadOnly results are not damage, and
    // a negative offset is treated as 0.
    if (damaged)
        Inform(ports_.prompts, ports_.texts.text(56), QStringLiteral("Infomation"));
    if (!selected)
        needModelSelect_ = true;
    host_.showReadResult();
}

void TransferActionsLogic::UsbDeviceChanged(bool connected) {
    host_.refreshDeviceState();
    // Only a "connected" after an absence counts: two connects in a row give one arrival.
    const bool arrival = connected && !deviceSeen_;
    deviceSeen_ = connected;
    if (!arrival)
        return;
    if (learning_)
        StopLearning();
    // The automatic read needs no read pending, the read armed, a family-1 model, the main window
    // active and no modal dialog.
    if (autoReadPending_ || !autoReadArmed_ || !context_.codeSet->IsUsb ||
        !ports_.uiState.mainWindowActive() || ports_.uiState.modalDialogOpen())
        return;
    PostAutoRead();
}

void TransferActionsLogic::PostAutoRead() {
    // Pending is set before posting, so a second arrival before the call runs posts nothing more.
    autoReadPending_ = true;
    calls_.post([this] { AutoRead(); });
}

void TransferActionsLogic::AutoRead() {
    // Cleared first, so a read skipped because of a dialog still lets later arrivals post again.
    autoReadPending_ = false;
    // A dialog that opened since the arrival keeps the remote to itself.
    if (ports_.uiState.modalDialogOpen())
        return;
    StartTransfer(kRead);
    // Armed again only when the read actually started; a skipped read leaves the flag as it was.
    autoReadArmed_ = true;
}

bool TransferActionsLogic::actLearnedUpdate() const {
    // Learning needs an open device and a code set with at least one page.
    return ports_.device.isOpen() && context_.codeSet->PageCount > 0;
}

void TransferActionsLogic::actLearnedExecute() {
    const DeferredCalls::Handling handling(calls_);
    if (!ports_.device.isOpen())
        return;
    // The first call switches learning on; the next one switches it off.
    if (!learning_) {
        learning_ = true;
        ports_.device.setLearnMode(true);
        ports_.device.setLearnedHandler(
            [this](const DurationList& durations, int carrierHz) { learnedSignal(durations, carrierHz); });
        return;
    }
    StopLearning();
    // After learning stops, the product kExitReportProduct is sent the exit; any other shows the
    // exit wait window.
    if (ports_.device.matchedIndex() == kExitReportProduct)
        ports_.device.sendExit();
    else
        host_.showExitWait();
}

void TransferActionsLogic::StopLearning() {
    learning_ = false;
    // The learned handler is dropped before learn mode goes off.
    ports_.device.setLearnedHandler({});
    ports_.device.setLearnMode(false);
}

} // namespace app
