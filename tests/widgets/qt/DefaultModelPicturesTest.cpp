/*
 * Checks the generated default remote models against their sources. initTestCase loads the
 * generated model file and the model source list, which must match in count, and each source is
 * paired with its model by ModelId. For every laid-out button, a RemotePictureView loaded with the
 * model's picture and hot map is clicked at the button's centre. The selected hot spot's key id is
 * mapped back through KeyOfId and compared with the button's key index, name and spot kind; a
 * SHIFT button instead toggles the shift layer. A second slot marks keys on one model and can save
 * the drawn buffer to a file.
 */
#include "widgets/RemotePictureView.h"

#include "KeyNumberList.h"
#include "ModelSource.h"
#include "RemotePicture.h"
#include "data/HotMapFile.h"
#include "data/RemoteModels.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QFileInfo>
#include <QTest>

// The generated default models: the hot map of every model's picture hits, at
// the centre of each drawn button, the area whose key id names that button.
class DefaultModelPicturesTest : public QObject {
    Q_OBJECT

    std::vector<RemoteModel> models_;
    // Both lists are filled in initTestCase, which Qt Test runs before the other slots.
    std::vector<tools::ModelSource> sources_;

    // The key a key id names, counted the way the key table lists the keys of
    // page 0: split models by place; otherwise the visible keys, then the macro keys.
    static int KeyOfId(const RemoteModel& model, int keyId) {
        const int count = static_cast<int>(model.Keys.size());
        // For split models the id is the position itself, so id 1 is key 0.
        if (model.SplitCount > 0)
            return keyId >= 1 && keyId <= count ? keyId - 1 : -1;
        // Ids are 1-based. With keys {visible, hidden macro, visible}, id 1 gives 0, id 2 gives 2
        // and id 3 gives 1, the macro key; any other id gives -1.
        int id = 0;
        for (int i = 0; i < count; ++i)
            if (!model.Keys[i].Hidden && ++id == keyId)
                return i;
        for (int i = 0; i < count; ++i)
            if (model.Keys[i].PageAssign == kPageAssignMacro && ++id == keyId)
                return i;
        return -1;
    }

    // A linear search by ModelId that returns nullptr when the file holds no such model, which
    // callers check with QVERIFY.
    const RemoteModel* Generated(std::int32_t id) const {
        for (const RemoteModel& model : models_)
            if (model.ModelId == id)
                return &model;
        return nullptr;
    }

private slots:
    void initTestCase() {
        models_ = LoadModelsFromFile(testsupport::BuiltAppDir() + QStringLiteral("data/model.mod"));
        QVERIFY(!models_.empty());
        const auto numbering =
            tools::ReadKeyNumberList(testsupport::SourcePath("tools/common/keynumbers.txt"));
        QVERIFY(numbering);
        auto sources =
            tools::ReadModelSources(testsupport::SourcePath("tools/models/models.txt"), *numbering);
        QVERIFY(sources);
        sources_ = std::move(*sources);
        // Equal sizes, together with the per-source lookup below, tie every source to one
        // generated model.
        QCOMPARE(sources_.size(), models_.size());
    }

    void clickingEachButtonHitsItsKey() {
        testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        for (const tools::ModelSource& source : sources_) {
            const RemoteModel* model = Generated(source.record.ModelId);
            QVERIFY(model);
            const QString name = QString::fromStdString(model->Name);
            QVERIFY2(QFileInfo::exists(HotMapFileName(model->ModelId)), qPrintable(name));

            RemotePictureView view;
            QVERIFY(view.LoadPictureAndHotMap(model->Picture, HotMapFileName(model->ModelId)));
            // The generated picture must be exactly the size the source's layout implies, or the
            // button centres clicked below would not match it.
            QCOMPARE(view.Picture().size(), tools::PictureSize(source));
            view.resize(view.Picture().size());
            view.show();
            for (const tools::PlacedButton& placed : tools::LayOutButtons(source)) {
                const QString what = name + u' ' + QString::fromStdString(placed.button.label);
                // The shift layer is read before the click so that a SHIFT press can be checked to
                // flip it. The selection is cleared so that SelectedSpot reflects only this click.
                const bool wasShift = view.ShiftLayer();
                view.SetSelectedIndex(-1);
                QTest::mouseClick(&view, Qt::LeftButton, {}, placed.face.center());
                if (!placed.button.isKey) {
                    QVERIFY2(placed.button.label == "SHIFT" && model->HasShift, qPrintable(what));
                    QVERIFY2(view.ShiftLayer() != wasShift, qPrintable(what));
                    continue;
                }
                const HotSpot* spot = view.SelectedSpot();
                QVERIFY2(spot, qPrintable(what));
                // KeyOfId returns -1 for an id it can't place, which never equals a key index, so
                // the check stops here before Keys is indexed with it.
                const int key = KeyOfId(*model, spot->KeyId);
                QVERIFY2(key == placed.button.keyIndex, qPrintable(what));
                QVERIFY2(model->Keys[key].Name == placed.button.label, qPrintable(what));
                const bool macro = model->Keys[key].PageAssign == kPageAssignMacro;
                // Keys assigned to the macro page must carry the macro spot kind, and all others
                // the key kind.
                QVERIFY2(spot->Kind == (macro ? kSpotKindMacro : kSpotKindKey), qPrintable(what));
            }
        }
    }

    // The picture of the documentation: a model with marks and one highlighted
    // key, written when QUZ_PICTURE_SCREENSHOT names a file.
    void screenshotOfAMarkedModel() {
        testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
        const RemoteModel* model = Generated(0x0A0A);
        QVERIFY(model);
        RemotePictureView view;
        QVERIFY(view.LoadPictureAndHotMap(model->Picture, HotMapFileName(model->ModelId)));
        view.resize(view.Picture().size());
        // Marks go on twelve key ids, then key 8 is selected through its hot-spot index. Redraw
        // paints both into the buffer that may be saved.
        for (int keyId : {1, 2, 6, 7, 8, 9, 10, 11, 28, 29, 30, 31})
            view.SetKeyMark(keyId, false, 1);
        view.SetSelectedIndex(view.HotSpots().IndexOfKey(8));
        view.Redraw();
        QCOMPARE(view.SelectedSpot()->KeyId, 8);
        // Without the variable the slot only checks the selection.
        if (qEnvironmentVariableIsSet("QUZ_PICTURE_SCREENSHOT"))
            QVERIFY(view.Buffer().save(qEnvironmentVariable("QUZ_PICTURE_SCREENSHOT")));
    }
};

QTEST_MAIN(DefaultModelPicturesTest)
#include "DefaultModelPicturesTest.moc"
