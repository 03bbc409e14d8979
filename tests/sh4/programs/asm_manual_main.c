/* Prints the results of asm_manual.S, one routine per line. */
#include "sys.h"

void m_banks(u32* out);
void m_control(u32* out);
void m_rte(u32* out);
void m_misc(u32* out);
void m_float(u32* out);
void m_integer(u32* out);

static u32 out[16];

/* Clears the results first, so a word the routine leaves alone prints as 0 and not as the previous
   routine's value. The count must stay within the 16 words of out. */
static void run(const char* name, void (*fn)(u32*), unsigned count) {
    memset(out, 0, sizeof out);
    fn(out);
    put_words(name, out, count);
}

int main(void) {
    run("banks", m_banks, 8);
    run("control", m_control, 11);
    run("rte", m_rte, 3);
    run("misc", m_misc, 1);
    run("float", m_float, 15);
    run("integer", m_integer, 15);
    return 0;
}
