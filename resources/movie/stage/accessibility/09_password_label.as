password_label._accProps = new Object();
password_label._accProps.silent = true;
