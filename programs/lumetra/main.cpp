#include <cstdio>

// The entry of `lumetra`; its jobs arrive with the subsystems that run them. Until then it says so
// plainly and exits with status 2, so scripts never mistake it for a success.
int main() {
    std::fputs("lumetra: 此程序尚未构建完成 / this program is not built yet\n", stderr);
    return 2;
}
