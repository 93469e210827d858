/*
 * Declares the reference results for the factory, My Database and share pages: a brand list filled
 * by brand text alone, a brand list filtered by every rule, a model grid for one brand, and, on
 * the two pages with scopes, the search candidates. The share page also has ShareTypes, which
 * gives its type captions. Grids are indices into the source's model or item vector. The My
 * Database and share functions take the characters that model-name matching skips.
 */
#pragma once

#include "app/codedb/BrandList.h"
#include "app/codedb/CodeScopes.h"
#include "app/codedb/PageFilter.h"
#include "app/codedb/ShareCatalogue.h"
#include "data/CodeLibrary.h"
#include "userdata/UserDatabase.h"

#include <string>
#include <vector>

// The browser's lists worked out the plain way, straight from the sources and
// the rules, with linear look-ups everywhere: the reference the prepared
// catalogues must agree with.
namespace naive {

std::vector<app::BrandItem> FillFactoryBrands(const CodeCatalogue& db, const app::PageFilter& filter);
std::vector<app::BrandItem> FilterFactoryBrands(const CodeCatalogue& db, const app::PageFilter& filter);
// brand is an index into db.Brands; an index out of range, or a brand whose first model is
// invalid, gives an empty grid.
std::vector<int> FillFactoryModels(const CodeCatalogue& db, int brand, const app::PageFilter& filter);
std::vector<app::SearchCandidate> BuildFactoryScope(const CodeCatalogue& db, const app::PageFilter& filter);

std::vector<app::BrandItem> FillMyBrands(const MyDatabaseCatalogue& index, const app::PageFilter& filter);
std::vector<app::BrandItem> FilterMyBrands(const MyDatabaseCatalogue& index, const std::string& ignoreChars,
                                           const app::PageFilter& filter);
std::vector<int> FillMyModels(const MyDatabaseCatalogue& index, const std::string& ignoreChars, int brand,
                              const app::PageFilter& filter);
std::vector<app::SearchCandidate> BuildMyScope(const MyDatabaseCatalogue& index,
                                               const std::string& ignoreChars, const app::PageFilter& filter);

std::vector<std::string> ShareTypes(const std::vector<online::ShareItem>& items);
std::vector<app::BrandItem> FillShareBrands(const std::vector<online::ShareItem>& items,
                                            const app::PageFilter& filter);
std::vector<app::BrandItem> FilterShareBrands(const std::vector<online::ShareItem>& items,
                                              const std::string& ignoreChars, const app::PageFilter& filter);
// brand is the exact brand text of the items, not an index.
std::vector<int> FillShareModels(const std::vector<online::ShareItem>& items, const std::string& ignoreChars,
                                 const std::string& brand, const app::PageFilter& filter);

} // namespace naive
