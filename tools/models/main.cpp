// Writes the default model list from the model source: every model with a
// picture of the remote drawn from its button layout, and beside the list the
// hot-map file of every model with the areas of the buttons drawn.
//   gen_models <models.txt> <keynumbers.txt> <output model.mod>

#include "HotMapWriter.h"
#include "KeyNumberList.h"
#include "ModelHotMap.h"
#include "ModelSource.h"
#include "RemotePicture.h"

#include "platform/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gen_models <models.txt> <keynumbers.txt> <model.mod>\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const auto numbering = tools::ReadKeyNumberList(argv[2]);
    if (!numbering)
        return 1;
    auto sources = tools::ReadModelSources(argv[1], *numbering);
    if (!sources)
        return 1;

    std::vector<RemoteModel> models;
    for (tools::ModelSource& source : *sources) {
        auto jpeg = platform::EncodeJpeg(tools::DrawRemote(source), 88);
        if (!jpeg || jpeg->size() > kMaxModelPictureLength) {
            std::cerr << "the picture of \"" << source.record.Name << "\" cannot be encoded within "
                      << kMaxModelPictureLength << " bytes\n";
            return 1;
        }
        const QString hotMap =
            QFileInfo(QString::fromLocal8Bit(argv[3])).dir().filePath(HotMapBaseName(source.record.ModelId));
        const auto hotMapBytes = tools::EncodeHotMap(tools::HotSpotsOfModel(source));
        if (!hotMapBytes || !platform::WriteFileBytes(hotMap, *hotMapBytes)) {
            std::cerr << hotMap.toStdString() << ": cannot be written\n";
            return 1;
        }
        source.record.Picture = std::move(*jpeg);
        models.push_back(std::move(source.record));
    }
    if (SaveModelFile(QString::fromLocal8Bit(argv[3]), models) != 0) {
        std::cerr << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
