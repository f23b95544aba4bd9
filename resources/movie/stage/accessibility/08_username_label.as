username_label._accProps = new Object();
username_label._accProps.silent = true;
