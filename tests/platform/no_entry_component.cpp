// A library that loads but is not a component: it exports no class-object entry point.
extern "C" int platformTestNotAComponent() {
    return 0;
}
