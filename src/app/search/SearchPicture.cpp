/*
 * Rebuilds the search picture on each call: it clears the keys, resets the width, loads the
 * optional images, adds the search keys, fits the height and redraws.
 */
#include "app/search/SearchPicture.h"

#include "app/search/SearchKeyTable.h"
#include "data/AppGlobals.h"
#include "widgets/PictureFile.h"

namespace app {

void LoadSearchPicture(KeyAreaPicture& picture) {
    picture.ClearKeys();
    // Only the width is reset here; the old height is kept until FitHeightToKeys sets it after the
    // keys are placed.
    picture.SetPictureSize({kSearchPictureWidth, picture.PictureSize().height()});
    const PictureFile background =
        LoadPictureFile(AppFilePath(u"data\\backdefault.png"), kSearchBackgroundLimit);
    if (background.Status == PictureFileStatus::Read)
        picture.LoadBackground(background.Data, background.Kind);
    const PictureFile keyImage = LoadPictureFile(AppFilePath(u"data\\defaultbtn.png"), kSearchKeyImageLimit);
    if (keyImage.Status == PictureFileStatus::Read)
        picture.LoadKeyImage(keyImage.Data, keyImage.Kind);
    for (int i = 0; i < kSearchKeyCount; ++i) {
        const SearchKeyEntry& key = SearchKeyTable[static_cast<std::size_t>(i)];
        // The names are ASCII, so the Latin-1 conversion keeps them as written.
        picture.AddKey(key.KeyNumber, picture.KeyGridPos(i), QString::fromLatin1(key.Name));
    }
    picture.FitHeightToKeys();
    picture.Redraw();
}

} // namespace app
