/*
 * Hands control straight to RunKvZelmo; its result becomes the exit status.
 */
#include "app/app_entry.h"

int main(int argc, char** argv)
{
    return RunKvZelmo(argc, argv);
}
