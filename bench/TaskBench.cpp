// Protecting PDFs through one task file, against qpdf doing the same work.
//
// For each size class of generated, real-world-like documents (text pages in
// an embedded TrueType font, vector drawings, photographs, object streams)
// three runs protect the same copies with R4 AES-128 and linearize them:
//   - the floor: qpdf's library in one process (open, encrypt, linearize,
//     write), the least the task road can cost;
//   - the task: one task file carried out by the plug-in in one acrohost
//     process;
//   - the command loop: the qpdf command run once a file.
// It prints the times, the ratios task/floor and task/command loop, and the
// peak memory (maximum resident set) of each run above its process's idle
// state: the host with the plug-in and Qt loaded holds some 25 MB before any
// document, the floor's process 2 MB, so whole peaks compare the programs'
// start-up, not the work. Per goal it prints whether the run met it:
//   - time: task/floor <= 1.15, task/command loop <= 0.67;
//   - memory: the task's peak above the idle host <= 1.2 times the floor's
//     peak above its idle process, in each class;
//   - memory growth: from the smallest class to the largest, the task's
//     peak above idle grows by at most 1.2 times what the floor's grows.
// Then one document of some 120 MB (forty photographs) goes through a task
// alone, against the floor: the task's whole peak memory at most the
// floor's plus 30 MB, its time at most 1.3 times the floor's (best of three).
// Missed goals do not change the exit status; a failed run does (1).
//
// Run: build/bench/bin/task_bench [SCALE]   (SCALE multiplies the number of
// files of every class, not their size; default 1, 0.1 for a quick run)
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Its absence is no error: main() then turns embedding off and the documents use Helvetica.
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct SizeClass {
    const char* name;
    int files;
    int pages;
    int images;       // photographs of the document
    int imageWidth;   // pixels; height is 3/4 of it
    bool embedFont;
};

// The outcome of one child process.
struct RunResult {
    // Stays -1 when the child could not be started or waited for, or was ended by a signal;
    // callers count everything but 0 as a failure.
    int status = -1;
    double seconds = 0;
    long peakKb = 0;  // maximum resident set size
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Waits for the child and collects its figures. The start time is taken by the caller before
// fork(), so the seconds include starting and ending the process.
RunResult Finish(pid_t pid, std::chrono::steady_clock::time_point start)
{
    RunResult result;
    int status = 0;
    struct rusage usage {};
    // wait4() gives the usage of this one child, while getrusage() for children would give the
    // largest peak of all children waited for so far. After a failed fork() the pid is -1 and the
    // result keeps its defaults.
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.peakKb = usage.ru_maxrss;
    }
    result.seconds = Seconds(start);
    return result;
}

// Runs the program (searched on PATH) in `folder` with its output discarded.
RunResult Run(const std::vector<std::string>& argv, const std::string& folder = std::string())
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves through _exit(), which does not flush its copy of the parent's stdio
        // buffers; exit() could print pending output twice. 127 is the shell's code for a command
        // that cannot be run.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            ::dup2(::fileno(null), 1);
            ::dup2(::fileno(null), 2);
        }
        std::vector<char*> args;
        // The pointers borrow the strings of `argv`, which live until execvp() replaces the
        // process image.
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return Finish(pid, start);
}

// The stream closes on return, so the text is in the file before a child process is started to
// read it.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Answers an empty string for a file that cannot be opened; MakeMaster() takes that as "no font".
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bare names without the folder, so that a caller can use one name for both the input and the
// output path. The order is that of the directory, and a folder that cannot be opened gives an
// empty list.
std::vector<std::string> PdfNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // The size test leaves out a file called just ".pdf"; the comparison is
            // case-sensitive.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// ---- Generated documents ------------------------------------------------

// A photograph-like picture: smooth shapes with grain, RGB 8 bits.
std::string Photograph(int width, int height, int seed)
{
    std::string pixels(static_cast<size_t>(width) * height * 3, '\0');
    // The three xorshift steps below would keep a zero state at zero, so the start value is not
    // zero. One seed gives the same picture in every run, which keeps runs comparable.
    unsigned noise = 2463534242u + static_cast<unsigned>(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double u = x / static_cast<double>(width);
            const double v = y / static_cast<double>(height);
            const double sky = 0.5 + 0.5 * std::sin(6.0 * u + seed) * std::cos(4.0 * v);
            // Grain runs from -3 to 2. It keeps neighbouring pixels from being equal, as in a real
            // photograph, so the stream does not compress to almost nothing.
            const int grain = static_cast<int>(noise % 6) - 3;
            // Rows follow each other without padding, three bytes a pixel: with a width of 320,
            // pixel x = 2 in row y = 1 starts at (320 + 2) * 3 = 966.
            unsigned char* p = reinterpret_cast<unsigned char*>(&pixels[(static_cast<size_t>(y) * width + x) * 3]);
            const int r = static_cast<int>(200 * sky) + grain;
            const int g = static_cast<int>(150 + 80 * v) + grain;
            const int b = static_cast<int>(255 * (1 - sky * v)) + grain;
            // The grain can push a value out of the byte range, and a plain cast would wrap it:
            // 255 + 2 = 257 would become 1, a dark speck in a bright area.
            p[0] = static_cast<unsigned char>(std::min(255, std::max(0, r)));
            p[1] = static_cast<unsigned char>(std::min(255, std::max(0, g)));
            p[2] = static_cast<unsigned char>(std::min(255, std::max(0, b)));
        }
    }
    return pixels;
}

QPDFObjectHandle NewStream(QPDF& pdf, const std::string& bytes)
{
    return QPDFObjectHandle::newStream(&pdf, bytes);
}

// The text of page `page`: a heading, paragraphs, a drawing and a footer.
std::string PageContent(int page, bool withImage)
{
    static const char* const kWords[] = {"protection", "document", "reader", "password", "permission",
                                         "printing",   "copying",  "the",    "of",       "and",
                                         "settings",   "owner",    "user",   "file",     "content"};
    std::string content = "BT /F1 18 Tf 72 740 Td (Chapter " + std::to_string(page + 1) + ") Tj ET\n";
    content += "BT /F1 10 Tf 72 712 Td 13 TL\n";
    // Seeded by the page number alone, so that pages differ from each other but are the same in
    // every run.
    unsigned word = static_cast<unsigned>(page) * 7919u;
    for (int line = 0; line < 44; ++line) {
        std::string text;
        // The loop stops at the first word that reaches 90 characters. The longest word has 10
        // letters and a space, so a line has 90 to 100 characters. No word holds a parenthesis or
        // backslash, so the PDF string needs no escaping.
        while (text.size() < 90) {
            word = word * 1103515245u + 12345u;
            // Taken from the upper bits, because the low bits of such a generator repeat after a
            // few steps. 15 is the number of entries in kWords and must follow it.
            text += kWords[(word >> 16) % 15];
            text += ' ';
        }
        // The ' operator moves down by the leading of 13 and then shows the text, so the 44 lines
        // run from y = 699 down to y = 140, above the rule at 120.
        content += "(" + text + ") '\n";
    }
    content += "ET\n";
    content += "0.2 0.3 0.6 RG 1.5 w 72 120 m 540 120 l S\n";
    // Bars are 10 to 59 high from y = 60, so the tallest ends at 119, just below the rule. The
    // last one starts at x = 80 + 38 * 11 = 498 and ends at 528, inside the rule's right end at
    // 540.
    for (int i = 0; i < 12; ++i)
        content += std::to_string(80 + 38 * i) + " 60 30 " + std::to_string(10 + (page * 13 + i * 7) % 50) + " re\n";
    content += "0.7 0.8 0.9 rg f\n";
    // The name /Im1 must match the resource that MakeMaster() adds for the same page. 240 by 180
    // keeps the 4:3 shape of the pictures.
    if (withImage)
        content += "q 240 0 0 180 300 420 cm /Im1 Do Q\n";
    content += "BT /F1 8 Tf 290 30 Td (" + std::to_string(page + 1) + ") Tj ET\n";
    return content;
}

// One master document of the class, written by qpdf with object streams.
std::string MakeMaster(const SizeClass& size, const std::string& folder)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font;
    const std::string fontBytes = size.embedFont ? ReadText(kFontFile) : std::string();
    // Empty both when the class wants no font and when the font file cannot be read; either way
    // the text falls back to a standard font.
    if (!fontBytes.empty()) {
        QPDFObjectHandle file = NewStream(pdf, fontBytes);
        // /Length1 is the length of the font program before compression, which a reader cannot
        // take from /Length once the stream is written compressed.
        file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(fontBytes.size())));
        QPDFObjectHandle descriptor = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232]"
            " /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 >>"));
        descriptor.replaceKey("/FontFile2", file);
        font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126"
            " /Encoding /WinAnsiEncoding >>"));
        QPDFObjectHandle widths = QPDFObjectHandle::newArray();
        // The array needs one width for each code from /FirstChar to /LastChar, 95 in all. The
        // values are made up, between 500 and 699.
        for (int c = 32; c <= 126; ++c)
            widths.appendItem(QPDFObjectHandle::newInteger(500 + (c * 37) % 200));
        font.replaceKey("/Widths", widths);
        font.replaceKey("/FontDescriptor", descriptor);
    } else {
        font = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    }
    std::vector<QPDFObjectHandle> images;
    for (int i = 0; i < size.images; ++i) {
        const int width = size.imageWidth;
        const int height = size.imageWidth * 3 / 4;
        // A stream is an indirect object of the document, so the pages that show the picture refer
        // to one stored copy.
        QPDFObjectHandle image = NewStream(pdf, Photograph(width, height, i));
        image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(width));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(height));
        image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
        image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        images.push_back(image);
    }
    QPDFObjectHandle outlines = QPDFObjectHandle::newArray();
    for (int page = 0; page < size.pages; ++page) {
        // Spreads the pictures evenly: 40 pages and 4 images give a step of 10, so pages 0, 10, 20
        // and 30 show images 0 to 3. The empty test must come first, as it keeps a class without
        // images from dividing by zero; max() does the same for the modulus when there are more
        // images than pages.
        const bool withImage = !images.empty() && page % std::max(1, size.pages / size.images) == 0;
        QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> >>");
        // getKey() returns a handle to the same dictionary, so the font lands in `resources`.
        resources.getKey("/Font").replaceKey("/F1", font);
        if (withImage) {
            QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/Im1", images[static_cast<size_t>(page) * size.images / size.pages]);
            resources.replaceKey("/XObject", xobjects);
        }
        QPDFObjectHandle pageObject = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        pageObject.replaceKey("/Resources", resources);
        // The content gets the same `withImage` as the resources above, so a page draws /Im1
        // exactly when it has one.
        pageObject.replaceKey("/Contents", NewStream(pdf, PageContent(page, withImage)));
        // `false` appends the page at the end, which keeps the page order.
        pdf.addPage(pageObject, false);
    }
    QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Title (A generated manual) /Producer (task_bench) /Creator (task_bench) >>"));
    pdf.getTrailer().replaceKey("/Info", info);

    const std::string path = folder + "/" + size.name + "-master.pdf";
    QPDFWriter writer(pdf, path.c_str());
    // The copies preserve these object streams, so each measured run has to read them.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    writer.setStaticID(true);  // the copies get their own /ID below
    writer.write();
    return path;
}

// `count` copies of the master, each with an /ID of its own.
void MakeCopies(const std::string& master, const std::string& folder, const char* prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        // The master is opened anew for each copy, so no change to one document carries over to
        // the next.
        QPDF pdf;
        pdf.processFile(master.c_str());
        char id[40];
        // Four words of eight hex digits make a 16-byte identifier, and with the closing zero 33
        // characters fit in 40. The index keeps the copies of a class apart, and the first letter
        // of the prefix keeps the classes apart.
        std::snprintf(id, sizeof id, "%08X%08X%08X%08X", 0x42454E43u, static_cast<unsigned>(i),
                      static_cast<unsigned>(i) * 2654435761u, static_cast<unsigned>(prefix[0]));
        QPDFObjectHandle ids = QPDFObjectHandle::newArray();
        // R4 encryption mixes the first element of /ID into the file key, so the copies do not
        // share one key although their passwords are equal.
        ids.appendItem(QPDFObjectHandle::parse(std::string("<") + id + ">"));
        ids.appendItem(QPDFObjectHandle::parse(std::string("<") + id + ">"));
        pdf.getTrailer().replaceKey("/ID", ids);
        char name[64];
        // The leading slash joins the name to the folder: copy 7 of the small class is
        // "/small0007.pdf".
        std::snprintf(name, sizeof name, "/%s%04d.pdf", prefix, i);
        QPDFWriter writer(pdf, (folder + name).c_str());
        writer.setObjectStreamMode(qpdf_o_preserve);
        writer.write();
    }
}

long long FolderBytes(const std::string& folder)
{
    long long bytes = 0;
    for (const std::string& name : PdfNames(folder)) {
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) == 0)
            bytes += st.st_size;
    }
    return bytes;
}

// Makes the folders of a class and `files` copies of its master in its
// "in" folder; answers the class's folder and the size of one copy in MB.
std::string PrepareClass(const SizeClass& size, const std::string& work, int files, double& megabytes)
{
    const std::string base = work + "/" + size.name;
    for (const char* sub : {"", "/in", "/out-floor", "/out-task", "/out-qpdf"})
        ::mkdir((base + sub).c_str(), 0700);
    const std::string master = MakeMaster(size, base);
    MakeCopies(master, base + "/in", size.name, files);
    ::unlink(master.c_str());
    megabytes = FolderBytes(base + "/in") / 1e6 / files;
    return base;
}

// ---- The three runs -----------------------------------------------------

// qpdf's library in one process: what the host does for each document.
RunResult RunFloor(const std::string& in, const std::string& out)
{
    const auto start = std::chrono::steady_clock::now();
    // A child of its own, although the library could be called directly, so that its peak memory
    // can be measured apart from this program's later growth.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child must end inside this block on both paths; if it returned, it would run the
        // rest of the benchmark a second time.
        try {
            // A folder without PDFs makes this loop do nothing; main() uses that to measure the
            // bare process.
            for (const std::string& name : PdfNames(in)) {
                QPDF pdf;
                pdf.processFile((in + "/" + name).c_str());
                QPDFWriter writer(pdf, (out + "/" + name).c_str());
                // Accessibility and full printing are allowed, and the other permissions are
                // refused; the last argument selects AES.
                writer.setR4EncryptionParametersInsecure("bench-user-password", "bench-owner-password", true, false,
                                                         false, false, false, false, qpdf_r3p_full, false, true);
                // Object streams are switched off here and in the command loop, so both write the
                // same form of file.
                writer.setObjectStreamMode(qpdf_o_disable);
                writer.setLinearization(true);
                writer.write();
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "floor: %s\n", e.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    return Finish(pid, start);
}

RunResult RunTask(const std::string& work, const std::string& in, const std::string& out)
{
    // Written anew for each round: the run leaves its outcome in this file, and a new round needs
    // the state Request again.
    WriteText(work + "/Task1.vbc",
              "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
              "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
              "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n"
              "[Parameter]\ni=" + in + "/*.pdf\no=" + out + "\ncomp=7\nperm=PRINT_HIGH\n");
    WriteText(work + "/script.txt", "idle 7\n");
    RunResult result = Run({PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", work + "/script.txt"}, work);
    // The exit status does not tell whether the task was carried out, so the task file is read
    // back for its state and its document count.
    const std::string task = ReadText(work + "/Task1.vbc");
    // The line break belongs to the search text: without it, an expected count of 10 would also
    // match 100.
    const std::string expected = "NumberOfProcessedDocuments=" + std::to_string(PdfNames(in).size()) + "\n";
    if (task.find("State=Finished") == std::string::npos || task.find(expected) == std::string::npos) {
        std::fprintf(stderr, "the task did not finish; see %s/Task1.vbc\n", work.c_str());
        result.status = 1;
    }
    return result;
}

RunResult RunCommandLoop(const std::string& in, const std::string& out)
{
    RunResult total;
    // The default of -1 would count as a failure even if each command succeeded.
    total.status = 0;
    for (const std::string& name : PdfNames(in)) {
        const RunResult one = Run({"qpdf", "--encrypt", "bench-user", "bench-owner", "128", "--use-aes=y",
                                   "--print=full", "--modify=none", "--extract=n", "--", "--linearize",
                                   "--object-streams=disable", in + "/" + name, out + "/" + name});
        // The commands run one after the other, so their times add up, but the memory needed at
        // any moment is that of the largest one.
        total.seconds += one.seconds;
        total.peakKb = std::max(total.peakKb, one.peakKb);
        if (one.status != 0)
            total.status = one.status;
    }
    return total;
}

constexpr int kRounds = 3;

constexpr double kTimeGoalFloor = 1.15;    // task/floor
constexpr double kTimeGoalCommand = 0.67;  // task/command loop
constexpr double kMemoryGoal = 1.2;        // above idle, task/floor; also for the growth
constexpr double kSingleTimeGoal = 1.3;    // one large document: task/floor
constexpr double kSingleMemoryGoalMb = 30; // one large document: whole peaks, task - floor

const char* Verdict(double ratio, double goal)
{
    return ratio <= goal ? "met" : "MISSED";
}

// The faster of two runs (any failure kept); `round` 0 takes the new one.
RunResult Best(const RunResult& so, const RunResult& next, int round)
{
    // A failure stays for good: statuses 0, 1, 0 over three rounds give 1, since the failed second
    // run replaces the first and the next test then keeps it.
    if (round == 0 || next.status != 0)
        return next;
    if (so.status != 0)
        return so;
    // The result is one whole run: its peak memory belongs to the faster run and need not be the
    // smallest seen.
    return next.seconds < so.seconds ? next : so;
}


}  // namespace

int main(int argc, char** argv)
{
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    if (scale <= 0) {
        std::fprintf(stderr, "usage: %s [SCALE]\n", argv[0]);
        return 2;
    }
    const bool haveFont = ::access(kFontFile, R_OK) == 0;
    if (!haveFont)
        std::fprintf(stderr, "note: %s is missing (Debian package fonts-dejavu-core); no font is embedded\n",
                     kFontFile);
    const SizeClass classes[] = {
        {"small", 100, 110, 0, 0, false},
        {"medium", 24, 40, 4, 320, haveFont},
        {"large", 10, 160, 10, 480, haveFont},
    };

    char folderTemplate[] = "/tmp/plimopdf-bench.XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string work = folderTemplate;
    ::mkdir((work + "/config").c_str(), 0700);
    // The plug-in's own settings and password key live in the work folder.
    ::setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // What each process holds before any document: the host with the
    // plug-in (and Qt) loaded, and this program's child for the floor.
    const std::string idleFolder = work + "/idle";
    ::mkdir(idleFolder.c_str(), 0700);
    WriteText(idleFolder + "/script.txt", "idle 7\n");
    const RunResult idleHost =
        Run({PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", idleFolder + "/script.txt"}, idleFolder);
    const RunResult idleFloor = RunFloor(idleFolder, idleFolder);
    // Every memory figure is taken above these two.
    if (idleHost.status != 0 || idleFloor.status != 0) {
        std::fprintf(stderr, "idle: a run failed (floor %d, host %d); its files are in %s\n", idleFloor.status,
                     idleHost.status, idleFolder.c_str());
        return 1;
    }
    std::printf("%-7s %5s %9s | %8s %8s %8s | %10s %10s | %13s %13s %10s\n", "class", "files", "MB each",
                "floor s", "task s", "qpdf s", "task/floor", "task/qpdf", "floor MB [1]", "task MB [1]",
                "task/floor");
    struct Memory {
        double megabytes;   // document size
        long floorKb;       // above idle
        long taskKb;
    };
    std::vector<Memory> memory;
    std::vector<std::string> verdicts;
    int failures = 0;
    for (const SizeClass& size : classes) {
        const int files = std::max(1, static_cast<int>(size.files * scale + 0.5));
        double megabytes = 0;
        const std::string base = PrepareClass(size, work, files, megabytes);

        // The files are read once before, so that every run finds them in
        // the page cache; each run is the best of three, taken in turns.
        RunFloor(base + "/in", base + "/out-floor");
        RunResult floor;
        RunResult task;
        RunResult loop;
        for (int round = 0; round < kRounds; ++round) {
            floor = Best(floor, RunFloor(base + "/in", base + "/out-floor"), round);
            task = Best(task, RunTask(base, base + "/in", base + "/out-task"), round);
            loop = Best(loop, RunCommandLoop(base + "/in", base + "/out-qpdf"), round);
        }
        if (floor.status != 0 || task.status != 0 || loop.status != 0) {
            std::fprintf(stderr, "%s: a run failed (floor %d, task %d, qpdf %d)\n", size.name, floor.status,
                         task.status, loop.status);
            ++failures;
            continue;
        }
        const long floorAbove = std::max(1L, floor.peakKb - idleFloor.peakKb);
        const long taskAbove = std::max(0L, task.peakKb - idleHost.peakKb);
        memory.push_back({megabytes, floorAbove, taskAbove});
        const double timeFloor = task.seconds / floor.seconds;
        const double timeCommand = task.seconds / loop.seconds;
        const double memoryRatio = static_cast<double>(taskAbove) / floorAbove;
        std::printf("%-7s %5d %9.2f | %8.3f %8.3f %8.3f | %10.2f %10.2f | %13.1f %13.1f %10.2f\n", size.name,
                    files, megabytes, floor.seconds, task.seconds, loop.seconds, timeFloor, timeCommand,
                    floorAbove / 1024.0, taskAbove / 1024.0, memoryRatio);
        char line[200];
        std::snprintf(line, sizeof line, "%-7s time task/floor %.2f <= %.2f %s; time task/qpdf %.2f <= %.2f %s; "
                      "memory above idle task/floor %.2f <= %.1f %s",
                      size.name, timeFloor, kTimeGoalFloor, Verdict(timeFloor, kTimeGoalFloor), timeCommand,
                      kTimeGoalCommand, Verdict(timeCommand, kTimeGoalCommand), memoryRatio, kMemoryGoal,
                      Verdict(memoryRatio, kMemoryGoal));
        verdicts.push_back(line);
        std::fflush(stdout);
    }
    std::printf("[1] peak memory above the process's idle state (idle: host with the plug-in %.1f MB, "
                "floor process %.1f MB)\n\ngoals:\n",
                idleHost.peakKb / 1024.0, idleFloor.peakKb / 1024.0);
    for (const std::string& line : verdicts)
        std::printf("  %s\n", line.c_str());
    if (memory.size() >= 2 && memory.back().megabytes > memory.front().megabytes) {
        // Growth of the peak above idle per MB of document, smallest class to largest.
        const double mb = memory.back().megabytes - memory.front().megabytes;
        const double floorGrowth = (memory.back().floorKb - memory.front().floorKb) / 1024.0 / mb;
        const double taskGrowth = (memory.back().taskKb - memory.front().taskKb) / 1024.0 / mb;
        // A floor that does not grow leaves only "the task does not grow either".
        const double ratio = floorGrowth > 0 ? taskGrowth / floorGrowth : (taskGrowth <= 0 ? 0 : 1e9);
        std::printf("  memory growth per MB of document: floor %.2f MB, task %.2f MB; task/floor %.2f <= %.1f %s\n",
                    floorGrowth, taskGrowth, ratio, kMemoryGoal, Verdict(ratio, kMemoryGoal));
    }

    // One large document alone: whole peaks, as a user sees them.
    const SizeClass single = {"single", 1, 80, 40, 1680, haveFont};
    double singleMb = 0;
    const std::string singleBase = PrepareClass(single, work, 1, singleMb);
    RunResult floor;
    RunResult task;
    for (int round = 0; round < kRounds; ++round) {
        floor = Best(floor, RunFloor(singleBase + "/in", singleBase + "/out-floor"), round);
        task = Best(task, RunTask(singleBase, singleBase + "/in", singleBase + "/out-task"), round);
    }
    if (floor.status != 0 || task.status != 0) {
        std::fprintf(stderr, "single: a run failed (floor %d, task %d)\n", floor.status, task.status);
        ++failures;
    } else {
        const double floorMb = floor.peakKb / 1024.0;
        const double taskMb = task.peakKb / 1024.0;
        const double timeRatio = task.seconds / floor.seconds;
        std::printf("  one document of %.0f MB: time floor %.2f s, task %.2f s; task/floor %.2f <= %.1f %s; "
                    "peak memory floor %.1f MB, task %.1f MB; task - floor %.1f MB <= %.0f MB %s\n",
                    singleMb, floor.seconds, task.seconds, timeRatio, kSingleTimeGoal,
                    Verdict(timeRatio, kSingleTimeGoal), floorMb, taskMb, taskMb - floorMb, kSingleMemoryGoalMb,
                    Verdict(taskMb - floorMb, kSingleMemoryGoalMb));
    }

    // PLIMO_BENCH_KEEP=1 keeps the documents for a profile of the runs.
    const char* keep = std::getenv("PLIMO_BENCH_KEEP");
    if (failures == 0 && !(keep && std::string(keep) == "1"))
        Run({"rm", "-rf", "--", work});
    else
        std::printf("the documents are in %s\n", work.c_str());
    return failures == 0 ? 0 : 1;
}
