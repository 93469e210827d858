/*
 * Drives the transmitting search. Every user action, poll and stepper event enters through
 * handle(), which runs one handler at a time and posts the rest to calls_ until the running one
 * returns; after that, the view's enabling is refreshed. Manual steps, list clicks and automatic
 * steps all move the selection in base_ and lay the selected candidate's codes on keys_.
 * SendActiveKey then builds a key packet with the image builders and sends it through the device.
 * While automatic stepping runs, AutoStepper calls back into atEnd, mayStep and step. retire()
 * sets retired_, stops the stepper and holds its continuation until no handler is on the stack.
 */
#include "app/search/TransmittingSearchLogic.h"

#include "app/search/PictureKeys.h"
#include "data/ProtocolLibrary.h"
#include "image/SingleKeyPacket.h"

#include <algorithm>
#include <optional>

namespace app {

// The stepper's polls become handler runs through Poll; its finished signal also goes through
// handle, so stopping waits for a running handler to return.
TransmittingSearchLogic::TransmittingSearchLogic(Ports ports, SearchBaseLogic& base, KeyAreaModel& keys,
                                                 TransmittingSearchView& view, online::TickClock clock,
                                                 int pollMs, QObject* parent)
    : QObject(parent), ports_(ports), base_(base), keys_(keys), view_(view), calls_(this),
      stepper_(std::move(clock), pollMs, this) {
    connect(&stepper_, &AutoStepper::pollDue, this, &TransmittingSearchLogic::Poll);
    connect(&stepper_, &AutoStepper::finished, this, [this] {
        handle([this] {
            if (autoRunning_)
                StopAuto();
        });
    });
}

// If a handler is already running (for instance a wait box let a click through), the new one is
// posted. It checks retired_ again when it finally runs, because retire may have happened in
// between.
void TransmittingSearchLogic::handle(std::function<void()> handler) {
    if (retired_)
        return;
    if (calls_.handling()) {
        calls_.post([this, handler = std::move(handler)] {
            if (!retired_)
                run(handler);
        });
        return;
    }
    // For the whole run, calls_ reports that it is handling, which is what busy() and the check
    // above see.
    const DeferredCalls::Handling handling(calls_);
    run(handler);
}

// depth_ counts the handlers on the stack. Only when it drops back to 0 are the view's actions
// refreshed and the retire continuation handed to the event loop.
void TransmittingSearchLogic::run(const std::function<void()>& handler) {
    ++depth_;
    handler();
    --depth_;
    if (depth_ > 0)
        return;
    view_.updateActions();
    if (retired_ && afterRetire_) {
        // The call is queued, so `next` runs after this stack unwinds and may delete the search;
        // afterRetire_ is cleared so that the moved-from function is never queued again.
        QMetaObject::invokeMethod(afterRetireContext_, std::move(afterRetire_), Qt::QueuedConnection);
        afterRetire_ = nullptr;
    }
}

// With no handler on the stack, the continuation is queued at once; otherwise run() queues it when
// depth_ returns to 0. From here on, handle drops every call, and calls posted earlier do nothing.
void TransmittingSearchLogic::retire(QObject* context, std::function<void()> next) {
    retired_ = true;
    stepper_.stop();
    autoRunning_ = false;
    if (depth_ == 0) {
        QMetaObject::invokeMethod(context, std::move(next), Qt::QueuedConnection);
        return;
    }
    afterRetireContext_ = context;
    afterRetire_ = std::move(next);
}

void TransmittingSearchLogic::Poll() {
    // One poll waits at most; the stepper measures the interval itself.
    if (pollWaiting_)
        return;
    // The flag is cleared inside the handler, so a poll that arrives while another handler runs is
    // posted once, and later polls are dropped until that one has run.
    pollWaiting_ = true;
    handle([this] {
        pollWaiting_ = false;
        stepper_.turn(*this);
    });
}

void TransmittingSearchLogic::RefreshResults() {
    handle([this] {
        keys_.ClearCheckedList();
        RefreshCandidates();
    });
}

// refreshList filters the list with the keys EstablishedKeys derives from keys_; ShowCurrentCode
// then lays whatever row is selected after the refresh.
void TransmittingSearchLogic::RefreshCandidates() {
    base_.refreshList(EstablishedKeys(keys_, true, ProtocolTable));
    ShowCurrentCode();
}

bool TransmittingSearchLogic::LayCurrentCandidate(bool withWaitBox) {
    const CandidateList& list = base_.list();
    // The selected row is mapped to a candidate index and then to the candidate; no selection or a
    // row without a candidate yields null.
    const SearchCandidate* candidate = list.Candidate(list.CandidateOfRow(list.SelectedRow()));
    if (!candidate) {
        view_.showCodeNumber(QStringLiteral("null"));
        return false;
    }
    view_.showCodeNumber(CandidateText(*candidate, list.Source()));
    std::optional<WaitBoxShown> wait;
    // The optional keeps the wait box up until the function returns, so it covers the laying of
    // the codes and the check-mark refresh.
    if (withWaitBox)
        wait.emplace(ports_.waitBox, ports_.texts.text(15));
    LayCandidateCodes(keys_, list.Source(), *candidate, ports_.records);
    keys_.RefreshCheckMarks();
    return true;
}

// A selection of -1, or a row without a candidate, leaves the check box and picture as they were.
// Otherwise the check box follows the active key, and eventsOn_ lets CheckBoxClicked act from then
// on.
void TransmittingSearchLogic::ShowCurrentCode() {
    if (base_.list().SelectedRow() < 0 || !LayCurrentCandidate(true))
        return;
    view_.showChecked(keys_.KeyChecked(keys_.Active()));
    eventsOn_ = true;
    view_.redrawPicture();
}

// Returns true only when a packet was built and handed to the device. Nothing is sent when there
// is no active key, the device is closed (a message is shown then), nothing is selected, the
// active key has no code, or a transfer dialog is visible.
bool TransmittingSearchLogic::SendActiveKey() {
    if (!keys_.HasActiveKey())
        return false;
    if (!ports_.device.isOpen()) {
        Inform(ports_.prompts, ports_.texts.text(6));
        return false;
    }
    // Nothing goes out while a transfer holds the device.
    if (base_.list().SelectedRow() < 0 || !keys_.ActiveHasCode() || ports_.transfers.transferOpen())
        return false;
    std::vector<std::uint8_t> packet;
    {
        WaitBoxShown wait(ports_.waitBox, ports_.texts.text(15));
        const KeyCode code = keys_.GetKeyCode(keys_.Active());
        KeyPacketRequest request;
        request.FormatIndex = code.FormatIndex;
        request.Mode = 2;
        // Each value is taken as its low 32 bits, read as unsigned, before widening; a value of -1
        // becomes 4294967295.
        for (std::size_t v = 0; v < code.Values.size(); ++v)
            request.Params[v] = static_cast<std::int64_t>(static_cast<std::uint32_t>(code.Values[v]));
        if (!ports_.builders.buildKeyPacket(request, packet) || packet.empty())
            return false;
        // A packet longer than kMaxTestPacketSize is never sent: the wait box is hidden before the
        // message appears, and false is returned.
        if (packet.size() > kMaxTestPacketSize) {
            wait.hide();
            Inform(ports_.prompts, QString::fromLatin1(kCannotTransmit));
            return false;
        }
    }
    // The send happens after the block, so the wait box is already gone while the device sends.
    return ports_.device.sendBytes(packet);
}

// Ignored during automatic stepping; otherwise the pressed key becomes active and its code is
// sent, without the flash that steps show.
void TransmittingSearchLogic::KeyPressed(int index) {
    handle([this, index] {
        if (autoRunning_)
            return;
        keys_.SetActive(index);
        view_.showChecked(keys_.KeyChecked(index));
        eventsOn_ = true;
        SendActiveKey();
    });
}

void TransmittingSearchLogic::CheckBoxClicked(bool checked) {
    handle([this, checked] {
        if (!eventsOn_ || !enabling().checkBox) {
            // A click that waited for a step may find the box disabled.
            view_.showChecked(keys_.KeyChecked(keys_.Active()));
            return;
        }
        // Ticking adds the active key to the confirmed list and unticking removes it; the list is
        // then filtered again, which can drop the current candidate.
        if (checked)
            keys_.AddActiveToChecked();
        else
            keys_.RemoveActiveFromChecked();
        RefreshCandidates();
    });
}

// enabling() is checked inside the handler because a click may have waited while another handler,
// such as Auto Start, changed the state.
void TransmittingSearchLogic::NextClick() {
    handle([this] {
        if (enabling().next)
            StepBy(1);
    });
}

void TransmittingSearchLogic::PriorClick() {
    handle([this] {
        if (enabling().prior)
            StepBy(-1);
    });
}

// The active key is remembered by its caption, not its index, because the new candidate can lay
// different keys. For example, if the caption is found at index 5 in the new candidate, key 5
// becomes active and is sent. If the caption is absent, key 0 becomes active and nothing is sent.
void TransmittingSearchLogic::StepBy(int step) {
    const QString caption = keys_.ActiveCaption();
    base_.selectRow(base_.list().SelectedRow() + step);
    view_.showSelectedRow(base_.list().SelectedRow());
    ShowCurrentCode();
    const int key = keys_.IndexOfCaption(caption);
    keys_.SetActive(std::max(key, 0));
    view_.redrawPicture();
    if (key >= 0 && SendActiveKey())
        view_.flashActiveKey();
}

// Works like StepBy without the send: the caption keeps the active key across the change, falling
// back to key 0.
void TransmittingSearchLogic::ListClick(int row) {
    handle([this, row] {
        if (autoRunning_)
            return;
        const QString caption = keys_.ActiveCaption();
        base_.selectRow(row);
        ShowCurrentCode();
        keys_.SetActive(std::max(keys_.IndexOfCaption(caption), 0));
        view_.redrawPicture();
    });
}

// The interval is clamped to 4 to 9 seconds and turned into milliseconds, so 12 becomes 9000. The
// caption captured here picks the key that every automatic step sends. With no selected row,
// nothing starts, although the caption is already stored.
void TransmittingSearchLogic::AutoStartClick(int seconds) {
    handle([this, seconds] {
        if (!enabling().next)
            return;
        if (!ports_.device.isOpen()) {
            Inform(ports_.prompts, ports_.texts.text(6));
            return;
        }
        if (!keys_.HasActiveKey()) {
            Inform(ports_.prompts, ports_.texts.text(65));
            return;
        }
        autoKeyCaption_ = keys_.ActiveCaption();
        if (base_.list().SelectedRow() < 0)
            return;
        stepper_.start(std::clamp(seconds, 4, 9) * 1000);
        autoRunning_ = true;
        view_.updateActions();
        stepper_.turn(*this);
    });
}

void TransmittingSearchLogic::StopClick() {
    handle([this] {
        if (autoRunning_)
            StopAuto();
    });
}

void TransmittingSearchLogic::StopAuto() {
    stepper_.stop();
    autoRunning_ = false;
}

// Runs outside handle(), so it acts even while a handler runs or after retire, and it refreshes
// the enabling itself.
void TransmittingSearchLogic::WindowHidden() {
    // At once, also inside a step: no step starts after the window went away.
    if (!stepper_.running() && !autoRunning_)
        return;
    StopAuto();
    view_.updateActions();
}

// Automatic stepping ends on an empty list, at the last row, or once the device is closed. For
// example, with 10 rows and row 9 selected, 9 + 1 >= 10 is true.
bool TransmittingSearchLogic::atEnd() const {
    const CandidateList& list = base_.list();
    return list.RowCount() == 0 || list.SelectedRow() + 1 >= list.RowCount() || !ports_.device.isOpen();
}

// Tells the stepper not to step while a transfer dialog is visible.
bool TransmittingSearchLogic::mayStep() const {
    return !ports_.transfers.transferOpen();
}

// Moves one row down; if the selection ends up negative, nothing is laid. Unlike StepBy, it uses
// the caption captured at Auto Start, so a missing caption sets the active key to -1 and nothing
// is sent.
void TransmittingSearchLogic::step() {
    base_.selectRow(base_.list().SelectedRow() + 1);
    view_.showSelectedRow(base_.list().SelectedRow());
    if (base_.list().SelectedRow() < 0)
        return;
    LayCurrentCandidate(false);
    const int key = keys_.IndexOfCaption(autoKeyCaption_);
    keys_.SetActive(key);
    view_.redrawPicture();
    if (key >= 0 && SendActiveKey())
        view_.flashActiveKey();
}

// Recomputed from the list and autoRunning_ on every call: while automatic stepping runs, only
// Stop is enabled. For example, with 5 rows and row 0 selected, next is true and prior is false;
// with row 4 selected, next is false and prior is true.
TransmittingSearchLogic::Enabling TransmittingSearchLogic::enabling() const {
    const CandidateList& list = base_.list();
    const int rows = list.RowCount();
    const int selected = list.SelectedRow();
    Enabling e;
    e.checkBox = !autoRunning_ && keys_.HasActiveKey() && rows > 0 && selected >= 0 && keys_.ActiveHasCode();
    e.next = !autoRunning_ && rows > 0 && selected + 1 < rows;
    e.prior = !autoRunning_ && rows > 0 && selected > 0;
    e.stop = autoRunning_;
    e.picking = !autoRunning_;
    return e;
}

} // namespace app
