/* A host of the print module written in plain C, linking no Qt: it loads the
 * module with dlopen and prints through its C interface, as any program may.
 *   printbridge_c_host <module> <template>
 * Exits 0 when every check held; each failed check is named on stderr. */

#include "printbridge/PrintCallback.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Counts failed checks; main exits 0 only while this is still zero. */
static int failures = 0;

/* A failed check prints its description and the condition text and adds to the count, but never
   stops the run, so every later check still executes. The do/while(0) wrapper lets the macro stand
   as one statement after an if. */
#define CHECK(condition, what)                                                                               \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "failed: %s (%s)\n", what, #condition);                                          \
            ++failures;                                                                                      \
        }                                                                                                    \
    } while (0)

/* Counts the module's callback requests, split by kind: a request with a length of -1 counts as a
   picture, and any other request counts as a text. */
struct Answers {
    int texts;
    int pictures;
};

/* Answers the model's name, a page and a key label; no pictures. */
static void Answer(void* context, const char* name, void** buffer, int* len) {
    struct Answers* answers = (struct Answers*)context;
    const char* text = "";
    /* A length of -1 marks a picture request. This host counts it and returns without writing to
       the buffer. */
    if (*len == -1) {
        ++answers->pictures;
        return;
    }
    ++answers->texts;
    /* A name not listed here gets the empty string, so the buffer still receives a terminated
       text. strcpy relies on the module's buffer being large enough for these short answers. */
    if (strcmp(name, "QUZM") == 0)
        text = "C host model";
    else if (strcmp(name, "Page0") == 0)
        text = "Television";
    else if (strcmp(name, "Deskey0") == 0)
        text = "POWER";
    else if (strcmp(name, "Custom00") == 0)
        text = "Power on/off";
    strcpy((char*)*buffer, text);
}

/* Returns -1 when the file cannot be opened, so a PDF that was never written fails the "> 1000"
   size check. */
static long FileSize(const char* path) {
    FILE* file = fopen(path, "rb");
    long size = -1;
    if (file) {
        fseek(file, 0, SEEK_END);
        size = ftell(file);
        fclose(file);
    }
    return size;
}

static int StartsWith(const char* path, const char* head) {
    /* The buffer holds at most eight bytes, so head may be at most eight characters long; both
       calls pass the four-byte "%PDF". */
    char bytes[8] = {0};
    FILE* file = fopen(path, "rb");
    size_t read = 0;
    if (file) {
        read = fread(bytes, 1, strlen(head), file);
        fclose(file);
    }
    /* A short or unreadable file leaves read below the head's length, and the result is then
       false. */
    return read == strlen(head) && memcmp(bytes, head, read) == 0;
}

int main(int argc, char** argv) {
    /* mkdtemp replaces the trailing XXXXXX in place, so the name must sit in a writable array
       rather than behind a pointer to a literal. */
    char folder[] = "/tmp/quzprint-c-host-XXXXXX";
    char pdf[256], bad[256], missing[256];
    struct Answers answers = {0, 0};
    void* module;
    QuzPrintFunction print;
    QuzPrintPdfFunction printPdf;
    QuzPrintErrorFunction lastError;
    FILE* file;
    int result;

    if (argc != 3) {
        fprintf(stderr, "usage: printbridge_c_host <module> <template>\n");
        return 2;
    }
    if (!mkdtemp(folder))
        return 2;
    /* All three paths lie in the fresh folder. missing.frf is never created, which is what the
       missing-template check needs. */
    snprintf(pdf, sizeof pdf, "%s/sheet.pdf", folder);
    snprintf(bad, sizeof bad, "%s/bad.frf", folder);
    snprintf(missing, sizeof missing, "%s/missing.frf", folder);
    file = fopen(bad, "wb");
    if (!file)
        return 2;
    /* The page width here is not a number, so the file is well-formed markup but a malformed
       template. */
    fputs("<QuzReportTemplate version=\"1\"><page width=\"x\"/></QuzReportTemplate>", file);
    fclose(file);

    /* RTLD_NOW binds every symbol at load time, so a module with unresolved symbols fails here
       rather than at its first call. RTLD_LOCAL keeps its symbols out of the global namespace. */
    module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    print = (QuzPrintFunction)dlsym(module, "QUZ_print");
    printPdf = (QuzPrintPdfFunction)dlsym(module, "QUZ_printPdf");
    lastError = (QuzPrintErrorFunction)dlsym(module, "QUZ_printError");
    CHECK(print && printPdf && lastError, "the exports resolve by name");
    /* Calling through a null pointer would crash, so the run ends here once the check above has
       reported the missing export. */
    if (!print || !printPdf || !lastError)
        return 1;

    /* A default template into a PDF file, asking this host for the values. */
    result = printPdf(argv[2], pdf, Answer, &answers);
    CHECK(result == QUZ_PRINT_OK, "a default template prints to PDF");
    CHECK(strcmp(lastError(), "") == 0, "no reason after success");
    CHECK(answers.texts > 0 && answers.pictures > 0, "the host was asked for texts and pictures");
    CHECK(StartsWith(pdf, "%PDF") && FileSize(pdf) > 1000, "the PDF file is written");

    /* Requests the module cannot serve come back with a reason. */
    answers.texts = answers.pictures = 0;
    /* The counters were reset just above, so the next check can show that a malformed template
       made no callback at all. */
    result = printPdf(bad, pdf, Answer, &answers);
    CHECK(result == QUZ_PRINT_BAD_TEMPLATE, "a malformed template is refused");
    CHECK(strstr(lastError(), "bad.frf") != NULL, "the reason names the template");
    CHECK(answers.texts == 0 && answers.pictures == 0, "nothing is asked for a malformed template");
    result = print(bad, NULL, Answer, &answers);
    CHECK(result == QUZ_PRINT_BAD_TEMPLATE && strstr(lastError(), "bad.frf") != NULL,
          "the preview of a malformed template is refused with its reason");
    result = print(missing, NULL, Answer, &answers);
    CHECK(result == QUZ_PRINT_NO_TEMPLATE && strstr(lastError(), "missing.frf") != NULL,
          "a missing template is named");
    /* The template is valid, so only the unwritable output folder can cause this failure. */
    result = printPdf(argv[2], "/nonexistent-folder/sheet.pdf", Answer, &answers);
    CHECK(result == QUZ_PRINT_NOT_WRITTEN && strstr(lastError(), "sheet.pdf") != NULL,
          "a PDF file that cannot be written is named");

    /* Without a display no window can open; a PDF file needs none. */
    unsetenv("QT_QPA_PLATFORM");
    /* Only this process's environment changes. Every check above ran with the display settings as
       inherited. */
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    result = print(argv[2], NULL, Answer, &answers);
    CHECK(result == QUZ_PRINT_NO_DISPLAY && strlen(lastError()) > 0, "no display is reported");
    /* The PDF from the first run is removed, so the StartsWith check proves that this run wrote
       the file anew. */
    remove(pdf);
    result = printPdf(argv[2], pdf, Answer, &answers);
    CHECK(result == QUZ_PRINT_OK && StartsWith(pdf, "%PDF"), "a PDF file is written without a display");

    /* missing.frf was never created, so it is not removed. rmdir succeeds only once sheet.pdf and
       bad.frf are gone. */
    dlclose(module);
    remove(pdf);
    remove(bad);
    rmdir(folder);
    /* Exit status 1 means at least one failed check. Status 2 is used only for usage and setup
       errors. */
    return failures == 0 ? 0 : 1;
}
