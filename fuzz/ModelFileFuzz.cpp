// The model list model.mod and the JPEG pictures it carries.
#include "FuzzSupport.h"

#include "data/RemoteModels.h"
#include "platform/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<RemoteModel> models = ParseModelFile(fuzz::Input(data, size));
    // Each carried picture is decoded only to exercise the decoder; the result is dropped.
    for (const RemoteModel& model : models)
        platform::DecodeJpeg(model.Picture);
    const auto written = EncodeModelFile(models);
    // A model list that cannot be encoded ends the run without a check.
    if (!written)
        return 0;
    fuzz::Require(ParseModelFile(*written) == models, "the model list survives the round trip");
    return 0;
}
