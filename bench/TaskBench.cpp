// Protecting many PDFs: one task file carried out by the plug-in in one
// acrohost process, against the qpdf command-line tool run once per file
// (AES-128 both). Prints both times and their ratio.
//
// Run: build/bench/bin/task_bench [FILES [PAGES]]   (default 200 files of 4 pages)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the program (searched on PATH) in `folder` (empty: here) with its
// output discarded; its exit status, or -1.
int Run(const std::vector<std::string>& argv, const std::string& folder = std::string())
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null) {
            ::dup2(::fileno(null), 1);
            ::dup2(::fileno(null), 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A PDF of `pages` pages of text, with a cross-reference table and an /ID of
// its own (made from `serial`).
std::string MakePdf(int serial, int pages)
{
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pages; ++i) {
        std::string content = "BT /F1 11 Tf 72 740 Td 14 TL\n";
        for (int line = 0; line < 40; ++line)
            content += "(Document " + std::to_string(serial) + ", page " + std::to_string(i + 1) + ", line " +
                       std::to_string(line + 1) + ": sample text for the benchmark) '\n";
        content += "ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    char id[40];
    std::snprintf(id, sizeof id, "%08X%08X%08X%08X", 0x504C494Du, static_cast<unsigned>(serial),
                  static_cast<unsigned>(serial * 2654435761u), 0x42454E43u);
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /ID [<" + id + "> <" + id +
           ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 200;
    const int pages = argc > 2 ? std::atoi(argv[2]) : 4;
    if (files <= 0 || pages <= 0) {
        std::fprintf(stderr, "usage: %s [FILES [PAGES]]\n", argv[0]);
        return 2;
    }

    char folderTemplate[] = "/tmp/plimopdf-bench.XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string work = folderTemplate;
    for (const char* sub : {"/in", "/out-task", "/out-qpdf", "/config"})
        ::mkdir((work + sub).c_str(), 0700);
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/in/doc%04d.pdf", i);
        WriteText(work + name, MakePdf(i, pages));
    }

    // The plug-in's own settings and password key live in the work folder.
    ::setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    WriteText(work + "/Task1.vbc",
              "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
              "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
              "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n"
              "[Parameter]\ni=" + work + "/in/*.pdf\no=" + work + "/out-task\ncomp=7\nperm=PRINT_HIGH|COPY\n");
    WriteText(work + "/script.txt", "idle 7\n");

    auto start = std::chrono::steady_clock::now();
    const int hostStatus = Run({PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", work + "/script.txt"}, work);
    const double taskSeconds = Seconds(start);
    const std::string task = ReadText(work + "/Task1.vbc");
    const std::string expected = "NumberOfProcessedDocuments=" + std::to_string(files) + "\n";
    if (hostStatus != 0 || task.find("State=Finished") == std::string::npos ||
        task.find(expected) == std::string::npos) {
        std::fprintf(stderr, "the task did not finish (acrohost status %d); see %s/Task1.vbc\n", hostStatus,
                     work.c_str());
        return 1;
    }

    // The command-line baseline: one qpdf process a file, the same cipher
    // and permissions (the passwords are fixed texts of this benchmark).
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/doc%04d.pdf", i);
        const int status = Run({"qpdf", "--encrypt", "bench-user", "bench-owner", "128", "--use-aes=y",
                                "--modify=none", "--", work + "/in" + name, work + "/out-qpdf" + name});
        if (status != 0) {
            std::fprintf(stderr, "qpdf failed (status %d) for %s\n", status, name);
            return 1;
        }
    }
    const double qpdfSeconds = Seconds(start);

    std::printf("%d PDFs of %d pages, AES-128\n", files, pages);
    std::printf("  one task file (one acrohost process): %8.3f s\n", taskSeconds);
    std::printf("  qpdf command line, one process a file: %8.3f s\n", qpdfSeconds);
    std::printf("  ratio qpdf / task file:                %8.2f\n", qpdfSeconds / taskSeconds);

    Run({"rm", "-rf", "--", work});
    return 0;
}
