#pragma once

#include <QString>

// The print template of the remote being edited: "quzPrintModel4" for models
// of fewer than five pages, "quzPrintModel6" otherwise, in the data folder;
// each as base + ".frf" and as the language's own variant base + "_" + NN +
// ".frf" (NN the language number in two digits). The program folder is only
// read: the variant made from the plain template is written to the user's
// folder, where it is found first from then on (and where the designer then
// saves its changes).
namespace app {

struct PrintTemplate {
    QString path;              // the template to print or design
    bool plainMissing = false; // neither the variant nor the plain template exists
    QString copyError;         // why the variant could not be made; the plain template is used
};

// The base name of the template for a model of `pageCount` pages.
QString PrintTemplateBase(int pageCount);

// The template to use in `language` (1-based):
// - the language's variant when it exists;
// - else, with no plain template either, the plain template's name anyway;
// - else in language 1 the plain template;
// - else the plain template is copied to the variant's name in the user's
//   folder and the variant used, or the plain one when the copy failed.
// For designing, a template the program folder holds is first copied to the
// user's folder and that copy is the one changed.
enum class TemplateUse { Print, Design };
PrintTemplate ChoosePrintTemplate(int pageCount, int language, TemplateUse use = TemplateUse::Print);

} // namespace app
