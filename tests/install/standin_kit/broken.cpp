#error stand-in kit: compilation fails as asked
