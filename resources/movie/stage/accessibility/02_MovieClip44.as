MovieClip44._accProps = new Object();
MovieClip44._accProps.silent = true;
