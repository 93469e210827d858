/*
 * Implements the fake ports that app tests hand to windows and logic: each fake records what it
 * was asked in public fields and answers from values the test sets. FakeDevice keeps its change
 * and learned handlers private, so tests fire them through plug and learn, and recreate drops
 * both, like a fresh device object. The image builders fill the codes with counting bytes of a set
 * size.
 */
#include "app/support/FakePorts.h"

#include <utility>

namespace apptest {

// Every id asked for is recorded; an id with no text set gets DefaultText(id).
QString FakeTexts::text(int id) const {
    asked.push_back(id);
    return texts.value(id, DefaultText(id));
}

// Records each request's dynamic type; a handler registered for that type decides the result, and
// it is false when there is none.
bool FakeDialogs::run(app::DialogRequest& request) {
    shown.emplace_back(typeid(request));
    const auto it = answers_.find(typeid(request));
    return it != answers_.end() && it->second(request);
}

void FakeDevice::setLearnMode(bool on) {
    learnSwitches.push_back(on);
    learning = on;
}

bool FakeDevice::sendBytes(const std::vector<std::uint8_t>& data) {
    // The hook is moved out and cleared before it runs, so it fires once, and a send made from
    // inside it does not run it again.
    if (duringSend) {
        const std::function<void()> hook = std::move(duringSend);
        duringSend = nullptr;
        hook();
    }
    sent.push_back(data);
    // The data is recorded even while closed; true needs both open and sendResult.
    return open && sendResult;
}

bool FakeDevice::sendExit() {
    ++exits;
    return open && exitResult;
}

std::vector<std::uint8_t> FakeDevice::readPacket() {
    ++reads;
    if (!open || packets.empty())
        return {};
    std::vector<std::uint8_t> packet = std::move(packets.front());
    packets.pop_front();
    return packet;
}

app::DevicePort::ChangeHandler FakeDevice::setChangeHandler(ChangeHandler handler) {
    return std::exchange(change_, std::move(handler));
}

app::DevicePort::LearnedHandler FakeDevice::setLearnedHandler(LearnedHandler handler) {
    return std::exchange(learned_, std::move(handler));
}

// Clears both handlers and learn mode, as a new device object would have none.
void FakeDevice::recreate(int kind) {
    recreated.push_back(kind);
    change_ = nullptr;
    learned_ = nullptr;
    learning = false;
}

void FakeDevice::plug(bool connected) {
    open = connected;
    if (change_)
        change_(connected);
}

void FakeDevice::learn(const DurationList& durations, int carrierHz) {
    if (learned_)
        learned_(durations, carrierHz);
}

void FakeWaitBox::show(const QString& text) {
    visible = true;
    events.push_back({true, text});
}

void FakeWaitBox::hide() {
    // Hiding a box that is already hidden records nothing, so events hold only real changes.
    if (!visible)
        return;
    visible = false;
    events.push_back({false, {}});
}

bool FakeShell::record(Call call) {
    calls.push_back(std::move(call));
    return result;
}

app::PrintOutcome FakePrintBridge::print(const QString& templateFile, app::PrintValueSource& values) {
    printed.push_back(templateFile);
    // For each requested name the text is always read, but the picture only for names listed in
    // pictures.
    for (const QString& name : requests) {
        Answer answer{name, {}, {}};
        if (pictures.contains(name))
            answer.picture = values.picture(name);
        answer.text = values.text(name);
        answers.push_back(std::move(answer));
    }
    return {.reason = reason};
}

// Byte i holds i modulo 256; a size of 300 ends 255, 0, 1 … 43.
std::vector<std::uint8_t> CountingBytes(int size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return bytes;
}

bool FakeImageBuilders::buildFamily0Image(CodeSet& codes) {
    ++family0Builds;
    if (!succeed)
        return false;
    codes.ImageData = CountingBytes(imageSize);
    return true;
}

app::Family1Build FakeImageBuilders::buildFamily1Image(CodeSet& codes) {
    ++family1Builds;
    if (beyondLimits)
        return app::Family1Build::BeyondLimits;
    if (!succeed)
        return app::Family1Build::Failed;
    codes.ImageData = CountingBytes(imageSize);
    codes.ImageLength = imageSize;
    return app::Family1Build::Built;
}

bool FakeImageBuilders::buildKeyPacket(const app::KeyPacketRequest& key, std::vector<std::uint8_t>& packet) {
    packetRequests.push_back(key);
    // A negative FormatIndex fails just as a false succeed does, but the request is still
    // recorded.
    if (!succeed || key.FormatIndex < 0)
        return false;
    packet = CountingBytes(packetSize);
    return true;
}

} // namespace apptest
