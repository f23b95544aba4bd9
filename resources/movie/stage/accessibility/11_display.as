display._accProps = new Object();
display._accProps.silent = true;
