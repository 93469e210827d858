// Writes a default print template from its layout source.
//   gen_print_templates <source.txt> <output.frf>

#include "TemplateSource.h"

#include "printbridge/TemplateFile.h"

#include <QGuiApplication>

#include <iostream>

// Reads a layout source and saves the template it describes to the output path. Exit code 2 means
// wrong arguments, 1 a source or write failure, and 0 success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_print_templates <source.txt> <output.frf>\n";
        return 2;
    }
    // A caller's own platform choice is kept; otherwise offscreen lets QGuiApplication start
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto report = tools::ReadTemplateSource(argv[1]);
    // No message is printed here, because ReadTemplateSource reports its own.
    if (!report)
        return 1;
    if (!SaveTemplateFile(QString::fromLocal8Bit(argv[2]), *report)) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
