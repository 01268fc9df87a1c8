#include "PracticeGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvella_generate DIR\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    generatePractice(QString::fromLocal8Bit(argv[1]));
    std::printf("practice generated in %s (%.1f s)\n", argv[1], timer.elapsed() / 1000.0);
    return 0;
}
