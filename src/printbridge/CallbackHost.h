#pragma once

#include "printbridge/PrintCallback.h"
#include "printbridge/ReportPreparation.h"

// The host's C callback as a ReportHost. Each request gets a fresh block of its
// own, zero-filled; what the host leaves there is read within the block only:
// a text up to its first zero byte or the block's end, a picture only when the
// count lies between 1 and the block's size. A callback that throws answers
// nothing. Without a callback every request answers nothing.
class CallbackHost : public ReportHost {
public:
    CallbackHost(QuzPrintGetData callback, void* context) : callback_(callback), context_(context) {}

    QString TextValue(const QString& name) override;
    std::optional<platform::Bytes> PictureValue(const QString& name) override;

private:
    QuzPrintGetData callback_;
    void* context_;
};
