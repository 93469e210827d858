#pragma once

// The C interface between a host program and the print module "QUZPrint". The
// host loads the module for one request, resolves an export by name, calls it
// and unloads the module again. Every text crossing this interface is UTF-8,
// zero-terminated; the template and PDF paths are in the file system's own
// encoding. The host need not use Qt: without an application object of the
// host's, the module makes its own for the call, on the calling thread.

#ifdef __cplusplus
extern "C" {
#endif

// Size of the block the module provides for a text answer, and for a picture.
enum { QUZ_PRINT_TEXT_BLOCK = 512, QUZ_PRINT_PICTURE_BLOCK = 102400 };

// Results of the exports; QUZ_printError gives the reason of any but OK.
enum {
    QUZ_PRINT_OK = 0,
    QUZ_PRINT_NO_TEMPLATE = 1,  // the template file does not exist
    QUZ_PRINT_BAD_TEMPLATE = 2, // the file is not a template the module can read
    QUZ_PRINT_NO_DISPLAY = 3,   // no display to show a window on
    QUZ_PRINT_WRONG_THREAD = 4, // the host's application object lives on another thread, or shows no windows
    QUZ_PRINT_NOT_WRITTEN = 5,  // the PDF file could not be written
    QUZ_PRINT_FAILED = 6,       // anything else went wrong inside the module
};

// The host's answer to one request. `*len` tells the kind on entry:
//   0  text: write a zero-terminated text into the 512-byte block `*buffer`
//      (an empty one when there is no value); `*len` is not read back.
//  -1  picture: write the bytes of a BMP or JPEG picture into the
//      102,400-byte block `*buffer` and their count into `*len`, or leave
//      `*len` at -1 for no picture.
// `context` is the host object given with the callback. The host writes into
// the block and never replaces the pointer; the module owns the block.
typedef void (*QuzPrintGetData)(void* context, const char* name, void** buffer, int* len);

// Prints a template: prepares it with the host's answers and shows the preview,
// from which the user prints or exports a PDF. Returns QUZ_PRINT_OK after the
// preview has closed; a template that is missing or does not load shows
// nothing and gives its result. The window handle is not used. (Export
// ordinal 1 in the original interface.)
typedef int (*QuzPrintFunction)(const char* templateFile, void* appHandle, QuzPrintGetData callback,
                                void* context);

// Opens a template in the designer; returns QUZ_PRINT_OK after the designer
// has closed. A template that is missing or does not load shows nothing and
// gives its result. (Ordinal 2.)
typedef int (*QuzPrintEditFunction)(const char* templateFile, void* appHandle);

// Prepares a template with the host's answers and writes it into the PDF file
// `pdfFile`, without any window; needs no display.
typedef int (*QuzPrintPdfFunction)(const char* templateFile, const char* pdfFile, QuzPrintGetData callback,
                                   void* context);

// The reason the last call of an export on this thread failed, naming the
// file; empty after a call that succeeded. Valid until the next call.
typedef const char* (*QuzPrintErrorFunction)(void);

#ifdef __cplusplus
}
#endif
