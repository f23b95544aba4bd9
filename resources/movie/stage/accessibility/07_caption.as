caption._accProps = new Object();
caption._accProps.silent = true;
