#pragma once

// The C interface between the program and the print module "QUZPrint". The
// program loads the module for one request, resolves an export by name, calls
// it and unloads the module again. Every text crossing this interface is code
// page 936, zero-terminated; the template path is in the file system's own
// encoding.

#ifdef __cplusplus
extern "C" {
#endif

// Size of the block the module provides for a text answer, and for a picture.
enum { QUZ_PRINT_TEXT_BLOCK = 512, QUZ_PRINT_PICTURE_BLOCK = 102400 };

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
// from which the user prints or exports a PDF. Returns 0 after the preview has
// closed; a template that is missing or does not load shows nothing. The
// window handle is not used. (Export ordinal 1 in the original interface.)
typedef int (*QuzPrintFunction)(const char* templateFile, void* appHandle, QuzPrintGetData callback,
                                void* context);

// Opens a template in the designer; returns 0 after the designer has closed.
// A template that is missing or does not load shows nothing. (Ordinal 2.)
typedef int (*QuzPrintEditFunction)(const char* templateFile, void* appHandle);

#ifdef __cplusplus
}
#endif
